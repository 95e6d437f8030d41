#include "test_host_win32.h"

#include "driver_link.h"
#include "driver_name_dlg.h"
#include "main_frame.h"
#include "outcome.h"
#include "outcome_recorder.h"
#include "run_settings.h"
#include "settings_dlg.h"
#include "device_io_win32.h"
#include "outcome_sinks_win32.h"

unsigned Win32TestHost::SetScrollTimer() {
    return static_cast<unsigned>(
        ::SetTimer(m_viewWindow, orvanta::SCROLL_TIMER_ID, orvanta::SCROLL_TIMER_MS, nullptr));
}

void Win32TestHost::KillScrollTimer() { ::KillTimer(m_viewWindow, orvanta::SCROLL_TIMER_ID); }

void Win32TestHost::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

int Win32TestHost::PaneLineCount() {
    return g_pTextPane ? static_cast<int>(::SendMessageA(g_pTextPane->m_hWnd, EM_GETLINECOUNT, 0, 0)) : 0;
}

// Handed straight to the pane's window procedure, so the pane has scrolled
// before the step ends.
void Win32TestHost::ScrollPaneLine(bool down) {
    if (!g_pTextPane) return;
    MSG msg{};
    msg.hwnd = g_pTextPane->m_hWnd;
    msg.message = EM_SCROLL;
    msg.wParam = down ? SB_LINEDOWN : SB_LINEUP;
    msg.lParam = 0;
    ::DispatchMessageA(&msg);
}

orvanta::WindowRect Win32TestHost::MainWindowRect() {
    RECT r{};
    ::GetWindowRect(g_hMainWnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32TestHost::PlaceMainWindow(int x, int y, int width, int height) {
    ::SetWindowPos(g_hMainWnd, nullptr, x, y, width, height, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void Win32TestHost::SetMainCaption(const char* caption) { ::SetWindowTextA(g_hMainWnd, caption); }

void Win32TestHost::DeleteTextPane() {
    delete g_pTextPane;
    g_pTextPane = nullptr;
}

void Win32TestHost::PostQuit() { ::PostQuitMessage(0); }

bool Win32TestHost::ShowDriverNameDialog() {
    CDriverNameDlg dialog;
    return dialog.DoModal() != IDCANCEL;
}

void Win32TestHost::ShowSettingsDialog() {
    CSettingsDlg dialog;
    dialog.DoModal();
}

std::unique_ptr<orvanta::CDeviceChannel> Win32TestHost::MakeDriverLink(const std::string& driverName) {
    // Stateless, and outlives every link that refers to it.
    static orvanta::Win32DeviceIo deviceIo;
    return std::make_unique<orvanta::CDriverLink>(deviceIo, driverName);
}

void Win32TestHost::RecordOutcome() {
    Win32OutcomeSinks sinks;
    orvanta::RecordOutcome(orvanta::RunSettings, orvanta::TestOutcome, sinks);
}
