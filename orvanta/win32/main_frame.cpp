#include "main_frame.h"

#include "orvanta_app.h"
#include "orvanta/core/outcome_recorder.h"
#include "outcome_sinks_win32.h"
#include "orvanta/core/pane_text.h"
#include "orvanta/res/resource.h"

IMPLEMENT_DYNCREATE(CMainFrame)

namespace {
constexpr DWORD kTextPaneStyle =
    0x50A00045;  // child, visible, border, vscroll, multiline, autovscroll, centred
constexpr int kScreenMargin = 10;
}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    cs.x = kScreenMargin;
    cs.y = kScreenMargin;
    cs.cx = ::GetSystemMetrics(SM_CXSCREEN) - 2 * kScreenMargin;
    cs.cy = ::GetSystemMetrics(SM_CYSCREEN) - 2 * kScreenMargin;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
    // Refused outside Orvanta's application: the frame, its view and the
    // dialogs work on the run's records it holds.
    const auto* app = m_pTemplate ? dynamic_cast<const COrvantaApp*>(m_pTemplate->GetOwner()) : nullptr;
    if (!app) return -1;
    m_pRecords = &app->Records();
    if (CFrameWnd::OnCreate(cs) == -1) return -1;

    m_textPane = std::make_unique<CEdit>();
    m_pRecords->outcome.nScrollResult = 0;
    m_pRecords->outcome.nMoveResult = 0;

    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The pane is sized once: the frame's layout only ever sizes the view.
    const std::string text = orvanta::BuildPaneText();
    m_textPane->Create(kTextPaneStyle, client, this, IDC_TEXT_PANE);
    m_textPane->SetWindowText(text.c_str());

    orvanta::win32::Win32OutcomeSinks sinks;
    orvanta::MarkRunStarted(m_pRecords->settings, sinks);
    return 0;
}

void CMainFrame::OnClose() {
    if (m_pRecords && m_pRecords->settings.bAutomatic) return;
    CFrameWnd::OnClose();
}

void CMainFrame::OnNcDestroy() {
    // The pane's window went with the frame's children; the object stays
    // the frame's until the frame goes, holding no handle the system may reuse.
    if (m_textPane) m_textPane->Detach();
    CFrameWnd::OnNcDestroy();
}
