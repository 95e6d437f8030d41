#pragma once
// The test sequencer's view of Windows: the view's timer, the text pane, the
// main window, the dialogs, the driver device and the recorder.
#include <windows.h>

#include "test_host.h"

class Win32TestHost : public orvanta::TestHost {
public:
    explicit Win32TestHost(HWND& viewWindow) : m_viewWindow(viewWindow) {}

    unsigned SetScrollTimer() override;
    void KillScrollTimer() override;
    void Sleep(unsigned milliseconds) override;
    int PaneLineCount() override;
    void ScrollPaneLine(bool down) override;
    orvanta::WindowRect MainWindowRect() override;
    void PlaceMainWindow(int x, int y, int width, int height) override;
    void SetMainCaption(const char* caption) override;
    void DeleteTextPane() override;
    void PostQuit() override;
    bool ShowDriverNameDialog() override;
    void ShowSettingsDialog() override;
    std::unique_ptr<orvanta::CDeviceChannel> MakeDriverLink(const std::string& driverName) override;
    void RecordOutcome() override;

private:
    HWND& m_viewWindow;
};
