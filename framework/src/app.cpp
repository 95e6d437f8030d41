#include "framework/app.h"

#include <cstdlib>

#include "common/attempt.h"
#include "common_dialogs.h"

namespace {
CWinApp* g_theApp = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return g_theApp; }

int AfxMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    if (!(type & MB_ICONMASK)) type |= MB_ICONEXCLAMATION;
    return ::MessageBoxA(owner, text, app ? app->m_pszAppName : nullptr, type);
}

CWinApp::CWinApp(const char* appName) {
    m_pszAppName = appName;
    g_theApp = this;
}

CWinApp::~CWinApp() {
    delete m_pDocTemplate;
    if (g_theApp == this) g_theApp = nullptr;
}

std::vector<std::string> CWinApp::GetArguments() const {
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.emplace_back(__argv[i] ? __argv[i] : "");
    return args;
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) {
    delete m_pDocTemplate;
    m_pDocTemplate = docTemplate;
    if (m_pDocTemplate) m_pDocTemplate->SetOwner(this);
}

BOOL CWinApp::OpenNewDocument() { return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile() : FALSE; }

void CWinApp::OnFrameCreated(CFrameWnd* frame) { m_pMainWnd = frame; }

void CWinApp::OnFrameDestroyed(CFrameWnd* frame) {
    if (m_pMainWnd != frame) return;
    m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocTemplate) m_pDocTemplate->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew() { OpenNewDocument(); }

// Stock open: asks for a file; the document loads nothing from it.
void CWinApp::OnFileOpen() {
    const std::string path =
        framework::AskFileName(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, framework::FileDialog::Open);
    if (path.empty() || !m_pDocTemplate || !m_pDocTemplate->m_pDocument) return;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) return;
    CArchive archive(file, false);
    m_pDocTemplate->m_pDocument->Serialize(archive);
}

BOOL CWinApp::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id != ID_FILE_NEW && id != ID_FILE_OPEN) return FALSE;
    if (pCmdUI) return TRUE;
    if (id == ID_FILE_NEW)
        OnFileNew();
    else
        OnFileOpen();
    return TRUE;
}

int CWinApp::Run() {
    if (!m_pMainWnd) {
        // Nothing to wait for: end at once, as a quit with code 0 would.
        m_exitCode = 0;
        m_bExitInstanceCalled = true;
        return ExitInstance();
    }
    MSG msg;
    BOOL got;
    while ((got = ::GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) break;
        auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
        if (frame && frame->TranslateAccelerator(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    m_exitCode = got == -1 ? -1 : static_cast<int>(msg.wParam);
    m_bExitInstanceCalled = true;
    return ExitInstance();
}

// The title comes from the program's resources when the application was given
// none, and from the executable's base name when those hold none either.
static void ResolveAppName(CWinApp& app, std::string& storage) {
    if (storage.empty()) {
        char title[256] = "";
        if (::LoadStringA(::GetModuleHandleA(nullptr), AFX_IDS_APP_TITLE, title, sizeof(title)) > 0) {
            storage = title;
        } else {
            char path[MAX_PATH] = "";
            ::GetModuleFileNameA(nullptr, path, sizeof(path));
            std::string name(path);
            name = name.substr(name.find_last_of("\\/") + 1);
            storage = name.substr(0, name.rfind('.'));
        }
    }
    app.m_pszAppName = storage.c_str();
}

// After a throw out of the application object: the main window (if one is
// left) is destroyed and ExitInstance runs, unless it has run already, and
// the program ends with kExitUnexpectedFailure. Nothing is shown: the
// programs run unattended.
// Neither result is needed: the program ends with the same status whether
// or not these two ran to their end, and nothing else is left to try.
int CWinApp::EndAfterFailure() noexcept {
    common::Attempt("destroying the main window", [this] {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
    });
    if (!m_bExitInstanceCalled) {
        m_bExitInstanceCalled = true;
        common::Attempt("ExitInstance", [this] { ExitInstance(); });
    }
    return kExitUnexpectedFailure;
}

// The entry is an error boundary, as the window procedures are: nothing
// thrown by InitInstance, Run or ExitInstance reaches std::terminate.
int AfxWinMain(HINSTANCE instance) noexcept {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_hInstance = instance;
    int status = kExitUnexpectedFailure;
    const bool ended = common::Attempt("the application object", [app, &status] {
        static std::string appName;
        appName = app->m_pszAppName ? app->m_pszAppName : "";
        ResolveAppName(*app, appName);
        if (!app->InitInstance()) {
            if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
            app->m_bExitInstanceCalled = true;
            status = app->ExitInstance();
            return;
        }
        status = app->Run();
    });
    return ended ? status : app->EndAfterFailure();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return AfxWinMain(instance); }
