#pragma once
// The test sequencer's ports on Windows: the view's timer, the frame's text
// pane and window, the dialogs, the driver's device and the recorder.
#include "framework/wnd.h"
#include "main_frame.h"
#include "sequencer_host.h"

namespace orvanta::win32 {

class Win32SequencerClock final : public SequencerClock {
public:
    explicit Win32SequencerClock(CWnd& view) : m_view(view) {}
    unsigned SetScrollTimer() override;
    void KillScrollTimer() override;
    void Sleep(unsigned milliseconds) override;

private:
    CWnd& m_view;
};

class Win32TextPane final : public TextPanePort {
public:
    explicit Win32TextPane(CMainFrame& frame) : m_frame(frame) {}
    int PaneLineCount() override;
    void ScrollPaneLine(bool down) override;
    void DeleteTextPane() override;

private:
    CMainFrame& m_frame;
};

class Win32MainWindow final : public MainWindowPort {
public:
    explicit Win32MainWindow(CMainFrame& frame) : m_frame(frame) {}
    WindowRect MainWindowRect() override;
    void PlaceMainWindow(int x, int y, int width, int height) override;
    void SetMainCaption(const char* caption) override;
    void PostQuit() override;

private:
    CMainFrame& m_frame;
};

class Win32RunDialogs final : public RunDialogs {
public:
    bool ShowDriverNameDialog() override;
    void ShowSettingsDialog() override;
};

// Each link it makes owns its own Win32 device I/O: the link is held in the
// process-wide ScrollState until ExitInstance, after the view and these
// ports are gone.
class Win32DriverPort final : public DriverPort {
public:
    std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& driverName) override;
};

class Win32OutcomePort final : public OutcomePort {
public:
    void RecordOutcome() override;
};

// The ports of one view, a member of the view. Both windows outlive them:
// they belong to the view, a child of the frame. What the sequencer keeps
// beyond the view (the driver link) owns what it uses.
class Win32SequencerHost {
public:
    Win32SequencerHost(CWnd& view, CMainFrame& frame) : m_clock(view), m_pane(frame), m_window(frame) {}
    SequencerHost Ports() { return {m_clock, m_pane, m_window, m_dialogs, m_driver, m_outcome}; }

private:
    Win32SequencerClock m_clock;
    Win32TextPane m_pane;
    Win32MainWindow m_window;
    Win32RunDialogs m_dialogs;
    Win32DriverPort m_driver;
    Win32OutcomePort m_outcome;
};

}  // namespace orvanta::win32
