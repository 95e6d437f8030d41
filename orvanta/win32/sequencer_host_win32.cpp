#include "sequencer_host_win32.h"

#include "device_io_win32.h"
#include "driver_link.h"
#include "driver_name_dlg.h"
#include "outcome.h"
#include "outcome_recorder.h"
#include "outcome_sinks_win32.h"
#include "run_settings.h"
#include "settings_dlg.h"

namespace orvanta::win32 {

unsigned Win32SequencerClock::SetScrollTimer() {
    return static_cast<unsigned>(::SetTimer(m_view.m_hWnd, kScrollTimerId, kScrollTimerMs, nullptr));
}

void Win32SequencerClock::KillScrollTimer() { ::KillTimer(m_view.m_hWnd, kScrollTimerId); }

void Win32SequencerClock::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

int Win32TextPane::PaneLineCount() {
    const CEdit* pane = m_frame.GetTextPane();
    return pane ? pane->GetLineCount() : 0;
}

// Handed straight to the pane's window procedure, so the pane has scrolled
// before the step ends.
void Win32TextPane::ScrollPaneLine(bool down) {
    const CEdit* pane = m_frame.GetTextPane();
    if (!pane) return;
    MSG msg{};
    msg.hwnd = pane->m_hWnd;
    msg.message = EM_SCROLL;
    msg.wParam = down ? SB_LINEDOWN : SB_LINEUP;
    msg.lParam = 0;
    ::DispatchMessageA(&msg);
}

WindowRect Win32MainWindow::MainWindowRect() {
    RECT r{};
    ::GetWindowRect(m_frame.m_hWnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32MainWindow::PlaceMainWindow(int x, int y, int width, int height) {
    ::SetWindowPos(m_frame.m_hWnd, nullptr, x, y, width, height, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void Win32MainWindow::SetMainCaption(const char* caption) { m_frame.SetWindowText(caption); }

void Win32TextPane::DeleteTextPane() { m_frame.DeleteTextPane(); }

void Win32MainWindow::PostQuit() { ::PostQuitMessage(0); }

bool Win32RunDialogs::ShowDriverNameDialog() {
    CDriverNameDlg dialog;
    return dialog.DoModal() != IDCANCEL;
}

void Win32RunDialogs::ShowSettingsDialog() {
    CSettingsDlg dialog;
    dialog.DoModal();
}

std::unique_ptr<CDeviceChannel> Win32DriverPort::MakeDriverLink(const std::string& driverName) {
    return std::make_unique<CDriverLink>(std::make_unique<Win32DeviceIo>(), driverName);
}

void Win32OutcomePort::RecordOutcome() {
    Win32OutcomeSinks sinks;
    orvanta::RecordOutcome(RunSettings, TestOutcome, sinks);
}

}  // namespace orvanta::win32
