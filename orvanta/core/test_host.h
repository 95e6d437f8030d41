#pragma once
// What the test sequencer needs of the window system, the dialogs, the
// driver and the recorder, one port per concern. Everything runs on the
// user-interface thread.
#include <memory>
#include <string>

#include "driver_link.h"

namespace orvanta {

constexpr unsigned kScrollTimerId = 1;
constexpr unsigned kScrollTimerMs = 18;
constexpr unsigned kDriverWaitMs = 1000;  // after a start, before a stop
constexpr char kMainCaption[] = "Orvanta";

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The view's scroll timer and the thread's waits.
class TestClock {
public:
    virtual ~TestClock() = default;
    // SetTimer(view, 1, 18 ms): the timer's id, 0 when none could be created.
    virtual unsigned SetScrollTimer() = 0;
    // KillTimer(view, 1).
    virtual void KillScrollTimer() = 0;
    // Blocks the thread.
    virtual void Sleep(unsigned milliseconds) = 0;
};

// The frame's text pane, which the scroll test scrolls.
class TextPanePort {
public:
    virtual ~TextPanePort() = default;
    // EM_GETLINECOUNT of the text pane.
    virtual int PaneLineCount() = 0;
    // EM_SCROLL by one line (down or up), done before it returns.
    virtual void ScrollPaneLine(bool down) = 0;
    // Deletes the text pane object (and so its window).
    virtual void DeleteTextPane() = 0;
};

// The main window, which the move test moves, and the program's end.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // GetWindowRect of the main window.
    virtual WindowRect MainWindowRect() = 0;
    // SetWindowPos of the main window to (x, y): top of Z order, shown, size kept.
    virtual void PlaceMainWindow(int x, int y, int width, int height) = 0;
    // SetWindowText of the main window.
    virtual void SetMainCaption(const char* caption) = 0;
    // PostQuitMessage(0).
    virtual void PostQuit() = 0;
};

// The modal dialogs a run may show.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The driver-name dialog: true on OK (the name is then stored in the
    // settings' szDriverName), false on Cancel.
    virtual bool ShowDriverNameDialog() = 0;
    // The settings dialog; stores the counts and speeds itself.
    virtual void ShowSettingsDialog() = 0;
};

// The driver's device.
class DriverPort {
public:
    virtual ~DriverPort() = default;
    // A driver link for "\\.\" + driverName.
    virtual std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& driverName) = 0;
};

// Where a run's outcome goes.
class OutcomePort {
public:
    virtual ~OutcomePort() = default;
    // RecordOutcome over the real outputs; always returns.
    virtual void RecordOutcome() = 0;
};

// The sequencer's ports; each outlives the sequencer.
struct TestHost {
    TestClock& clock;
    TextPanePort& pane;
    MainWindowPort& window;
    RunDialogs& dialogs;
    DriverPort& driver;
    OutcomePort& outcome;
};

}  // namespace orvanta
