#pragma once
// The MainWindowPort port over the main frame's window and PostQuitMessage.
#include "main_frame.h"
#include "orvanta/core/main_window_port.h"

namespace orvanta::win32 {

class Win32MainWindowPort final : public MainWindowPort {
public:
    explicit Win32MainWindowPort(CMainFrame& frame) : m_frame(frame) {}
    WindowRect MainWindowRect() override;
    void PlaceMainWindow(int x, int y, int width, int height) override;
    void SetMainCaption(const char* caption) override;
    void PostQuit() override;

private:
    CMainFrame& m_frame;
};

}  // namespace orvanta::win32
