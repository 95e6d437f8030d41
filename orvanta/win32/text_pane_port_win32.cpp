#include "text_pane_port_win32.h"

namespace orvanta::win32 {

int Win32TextPanePort::PaneLineCount() {
    const CEdit* pane = m_frame.GetTextPane();
    return pane ? pane->GetLineCount() : 0;
}

// Handed straight to the pane's window procedure, so the pane has scrolled
// before the step ends.
void Win32TextPanePort::ScrollPaneLine(bool down) {
    const CEdit* pane = m_frame.GetTextPane();
    if (!pane) return;
    MSG msg{};
    msg.hwnd = pane->m_hWnd;
    msg.message = EM_SCROLL;
    msg.wParam = down ? SB_LINEDOWN : SB_LINEUP;
    msg.lParam = 0;
    ::DispatchMessageA(&msg);
}

void Win32TextPanePort::DeleteTextPane() { m_frame.DeleteTextPane(); }

}  // namespace orvanta::win32
