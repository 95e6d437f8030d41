#pragma once
// The test sequencer's view of Windows: the view's timer, the frame's text
// pane and window, the dialogs, the driver device and the recorder.
#include "framework/wnd.h"
#include "main_frame.h"
#include "test_host.h"

namespace orvanta::win32 {

class Win32TestHost final : public TestHost {
public:
    // Both windows outlive the host: it belongs to the view, a child of the frame.
    Win32TestHost(CWnd& view, CMainFrame& frame) : m_view(view), m_frame(frame) {}

    unsigned SetScrollTimer() override;
    void KillScrollTimer() override;
    void Sleep(unsigned milliseconds) override;
    int PaneLineCount() override;
    void ScrollPaneLine(bool down) override;
    WindowRect MainWindowRect() override;
    void PlaceMainWindow(int x, int y, int width, int height) override;
    void SetMainCaption(const char* caption) override;
    void DeleteTextPane() override;
    void PostQuit() override;
    bool ShowDriverNameDialog() override;
    void ShowSettingsDialog() override;
    std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& driverName) override;
    void RecordOutcome() override;

private:
    CWnd& m_view;
    CMainFrame& m_frame;
};

}  // namespace orvanta::win32
