#include "main_window_port_win32.h"

namespace orvanta::win32 {

WindowRect Win32MainWindowPort::MainWindowRect() {
    RECT r{};
    ::GetWindowRect(m_frame.m_hWnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32MainWindowPort::PlaceMainWindow(int x, int y, int width, int height) {
    ::SetWindowPos(m_frame.m_hWnd, nullptr, x, y, width, height, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void Win32MainWindowPort::SetMainCaption(const char* caption) { m_frame.SetWindowText(caption); }

void Win32MainWindowPort::PostQuit() { ::PostQuitMessage(0); }

}  // namespace orvanta::win32
