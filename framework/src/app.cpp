#include "framework/app.h"

#include <commdlg.h>
#include <cstdlib>

namespace {
CWinApp* g_theApp = nullptr;
constexpr UINT kAppTitleStringId = 0xE000;  // the application's title string
}  // namespace

CWinApp* AfxGetApp() { return g_theApp; }

int AfxMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    if (!(type & MB_ICONMASK)) type |= MB_ICONEXCLAMATION;
    return ::MessageBoxA(owner, text, app ? app->m_pszAppName : nullptr, type);
}

void CCommandLineInfo::ParseParam(const char* param, BOOL bFlag, BOOL) {
    if (!bFlag && m_strFileName.IsEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

CWinApp::CWinApp(const char* appName) {
    m_pszAppName = appName;
    g_theApp = this;
}

CWinApp::~CWinApp() {
    delete m_pDocTemplate;
    if (g_theApp == this) g_theApp = nullptr;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    for (int i = 1; i < __argc; ++i) {
        const char* arg = __argv[i];
        const BOOL isFlag = arg[0] == '-' || arg[0] == '/';
        info.ParseParam(isFlag ? arg + 1 : arg, isFlag, i + 1 == __argc);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile() : FALSE;
        case CCommandLineInfo::FileNothing:
            return TRUE;
        default:
            return FALSE;
    }
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) {
    delete m_pDocTemplate;
    m_pDocTemplate = docTemplate;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocTemplate) m_pDocTemplate->CloseAllDocuments(bEndSession);
}

// There is no recent-file list to show; the count is kept for completeness.
void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) { m_nMaxRecentFiles = maxRecentFiles; }

void CWinApp::OnFileNew() {
    if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile();
}

// Stock open: asks for a file; the document loads nothing from it.
void CWinApp::OnFileOpen() {
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof(path);
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameA(&ofn) || !m_pDocTemplate || !m_pDocTemplate->m_pDocument) return;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    CArchive archive(file, false);
    m_pDocTemplate->m_pDocument->Serialize(archive);
    ::CloseHandle(file);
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
    return ExitInstance();
}

// The title comes from the program's resources when the application was given
// none, and from the executable's base name when those hold none either.
static void ResolveAppName(CWinApp& app, std::string& storage) {
    if (storage.empty()) {
        char title[256] = "";
        if (::LoadStringA(::GetModuleHandleA(nullptr), kAppTitleStringId, title, sizeof(title)) > 0) {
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

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_hInstance = instance;
    static std::string appName;
    appName = app->m_pszAppName ? app->m_pszAppName : "";
    ResolveAppName(*app, appName);
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return AfxWinMain(instance); }
