#pragma once
// The test sequencer's six ports on Windows, gathered for one view: the
// view's timer, the frame's text pane and window, the dialogs over the run's
// settings, the driver's device and the outcome's outputs.
#include "driver_port_win32.h"
#include "main_frame.h"
#include "main_window_port_win32.h"
#include "outcome_sinks_win32.h"
#include "run_dialogs_win32.h"
#include "sequencer_clock_win32.h"
#include "orvanta/core/sequencer_host.h"
#include "text_pane_port_win32.h"

namespace orvanta::win32 {

// The ports of one view, a member of the view. Both windows outlive them:
// they belong to the view, a child of the frame. What the sequencer keeps
// beyond the view (the driver link) owns what it uses.
class Win32SequencerHost {
public:
    Win32SequencerHost(CWnd& view, CMainFrame& frame)
        : m_clock(view), m_pane(frame), m_window(frame), m_dialogs(frame.Records().settings) {}
    SequencerHost Ports() { return {m_clock, m_pane, m_window, m_dialogs, m_driver, m_sinks}; }

private:
    Win32SequencerClock m_clock;
    Win32TextPanePort m_pane;
    Win32MainWindowPort m_window;
    Win32RunDialogs m_dialogs;
    Win32DriverPort m_driver;
    Win32OutcomeSinks m_sinks;
};

}  // namespace orvanta::win32
