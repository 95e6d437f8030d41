#include "framework/doc_view.h"

#include <string>

#include "common_dialogs.h"

namespace {
// The first field of a document string ("Title\n...") or the whole string.
std::string LoadTitle(UINT resourceId) {
    char text[256] = "";
    if (::LoadStringA(::GetModuleHandleA(nullptr), resourceId, text, sizeof(text)) <= 0) return {};
    std::string title(text);
    return title.substr(0, title.find('\n'));
}
}  // namespace

// ---- document ---------------------------------------------------------------

BOOL CDocument::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id != ID_FILE_SAVE) return FALSE;
    if (!pCmdUI) OnFileSave();
    return TRUE;
}

void CDocument::OnFileSave() {
    // The dialog belongs to the frame that holds the document's view.
    HWND owner = m_pView && m_pView->m_hWnd ? ::GetParent(m_pView->m_hWnd) : nullptr;
    const std::string path = framework::AskFileName(owner, framework::FileDialog::Save);
    if (path.empty()) return;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return;
    CArchive archive(file, true);
    Serialize(archive);
}

// ---- view -------------------------------------------------------------------

BOOL CView::Create(CFrameWnd* frame, CDocument* doc) {
    m_pFrame = frame;
    m_pDocument = doc;
    CREATESTRUCTA cs{};
    cs.style = WS_CHILD | WS_VISIBLE;
    cs.dwExStyle = WS_EX_CLIENTEDGE;
    cs.hwndParent = frame->m_hWnd;
    if (!PreCreateWindow(cs)) return FALSE;
    // No background of its own: a view that draws nothing leaves visible
    // whatever the frame shows beside it.
    return CreateBound("AfxView", nullptr, nullptr,
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), cs);
}

void CView::PostNcDestroy() {
    if (m_pFrame && m_pFrame->m_pView == this) m_pFrame->m_pView = nullptr;
    delete this;
}

void CView::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    OnDraw(dc);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id != ID_FILE_PRINT) return FALSE;
    if (!pCmdUI) OnFilePrint();
    return TRUE;
}

BOOL CView::OnPreparePrinting() {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = ::GetParent(m_hWnd);
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    if (!framework::PrintDlg(&pd)) return FALSE;
    m_hPrinterDC = pd.hDC;
    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    return m_hPrinterDC != nullptr;
}

void CView::OnFilePrint() {
    if (!OnPreparePrinting()) return;
    HDC dc = m_hPrinterDC;
    m_hPrinterDC = nullptr;
    DOCINFOA info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = "Document";
    OnBeginPrinting(dc);
    if (::StartDocA(dc, &info) > 0) {
        if (::StartPage(dc) > 0) {
            OnPrint(dc);
            ::EndPage(dc);
        }
        ::EndDoc(dc);
    }
    OnEndPrinting(dc);
    ::DeleteDC(dc);
}

// ---- frame ------------------------------------------------------------------

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA&) { return TRUE; }

BOOL CFrameWnd::LoadFrame(UINT resourceId, CSingleDocTemplate* docTemplate, CDocument* doc) {
    m_pTemplate = docTemplate;
    m_pDocument = doc;
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    m_hAccel = ::LoadAcceleratorsA(instance, MAKEINTRESOURCEA(resourceId));
    HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(resourceId));
    if (!icon) icon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    HMENU menu = ::LoadMenuA(instance, MAKEINTRESOURCEA(resourceId));

    std::string title = LoadTitle(resourceId);
    CFrameOwner* owner = docTemplate ? docTemplate->GetOwner() : nullptr;
    if (title.empty() && owner && owner->GetAppTitle()) title = owner->GetAppTitle();

    CREATESTRUCTA cs{};
    cs.style = WS_OVERLAPPEDWINDOW;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.lpszName = title.c_str();
    cs.hMenu = menu;
    if (!PreCreateWindow(cs)) return FALSE;
    const std::string className = "AfxFrame" + std::to_string(resourceId);
    return CreateBound(className.c_str(), icon, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), cs.hMenu, cs);
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA) {
    m_pView = m_pTemplate ? m_pTemplate->CreateView(this, m_pDocument) : nullptr;
    if (!m_pView) return -1;
    RecalcLayout();
    return 0;
}

void CFrameWnd::RecalcLayout() {
    if (!m_pView || !m_pView->m_hWnd) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::MoveWindow(m_pView->m_hWnd, 0, 0, client.right, client.bottom, TRUE);
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::OnClose() {
    if (m_pTemplate) m_pTemplate->CloseAllDocuments(FALSE);
    DestroyWindow();
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (m_pView && m_pView->m_hWnd && m_pView->OnCmdMsg(id, pCmdUI)) return TRUE;
    if (m_pTemplate && m_pTemplate->m_pDocument && m_pTemplate->m_pDocument->OnCmdMsg(id, pCmdUI))
        return TRUE;
    CFrameOwner* owner = m_pTemplate ? m_pTemplate->GetOwner() : nullptr;
    return owner ? owner->OnCmdMsg(id, pCmdUI) : FALSE;
}

BOOL CFrameWnd::TranslateAccelerator(MSG& msg) {
    return m_hAccel && m_hWnd && ::TranslateAcceleratorA(m_hWnd, m_hAccel, &msg);
}

void CFrameWnd::OnNcDestroy() {
    if (m_pTemplate && m_pTemplate->GetOwner()) m_pTemplate->GetOwner()->OnFrameDestroyed(this);
    CWnd::OnNcDestroy();
}

// ---- template ---------------------------------------------------------------

CView* CSingleDocTemplate::CreateView(CFrameWnd* frame, CDocument* doc) const {
    CView* view = m_viewClass->CreateAs<CView>();
    if (!view->Create(frame, doc)) {
        delete view;
        return nullptr;
    }
    if (doc) doc->m_pView = view;
    return view;
}

BOOL CSingleDocTemplate::OpenDocumentFile() {
    if (m_pDocument) return m_pDocument->OnNewDocument();
    m_pDocument = m_docClass->CreateAs<CDocument>();
    if (!m_pDocument->OnNewDocument()) {
        delete m_pDocument;
        m_pDocument = nullptr;
        return FALSE;
    }
    CFrameWnd* frame = m_frameClass->CreateAs<CFrameWnd>();
    if (!frame->LoadFrame(m_nIDResource, this, m_pDocument)) {
        // A frame whose window never came to be owns itself no longer.
        if (!frame->m_hWnd) delete frame;
        delete m_pDocument;
        m_pDocument = nullptr;
        return FALSE;
    }
    if (m_pOwner) m_pOwner->OnFrameCreated(frame);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

void CSingleDocTemplate::CloseAllDocuments(BOOL) {
    if (!m_pDocument) return;
    if (m_pDocument->m_pView) m_pDocument->m_pView->m_pDocument = nullptr;
    delete m_pDocument;
    m_pDocument = nullptr;
}
