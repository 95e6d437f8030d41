#include "main_frame.h"

#include "outcome.h"
#include "pane_text.h"
#include "resource.h"
#include "run_settings.h"
#include "outcome_sinks_win32.h"

CEdit* g_pTextPane = nullptr;
CMainFrame* g_pMainFrame = nullptr;
HWND g_hMainWnd = nullptr;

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
    if (CFrameWnd::OnCreate(cs) == -1) return -1;

    g_pTextPane = new CEdit;
    g_pMainFrame = this;
    orvanta::TestOutcome.nScrollResult = 0;
    orvanta::TestOutcome.nMoveResult = 0;

    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The pane is sized once: the frame's layout only ever sizes the view.
    const std::string text = orvanta::BuildPaneText();
    g_pTextPane->Create(kTextPaneStyle, client, this, IDC_TEXT_PANE);
    g_pTextPane->SetWindowText(text.c_str());

    g_hMainWnd = m_hWnd;
    if (orvanta::RunSettings.bAutomatic) {
        Win32OutcomeSinks sinks;
        orvanta::MarkRunStarted(orvanta::RunSettings, sinks);
    }
    return 0;
}

void CMainFrame::OnClose() {
    if (orvanta::RunSettings.bAutomatic) return;
    CFrameWnd::OnClose();
}
