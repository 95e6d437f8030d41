#pragma once
// What the test sequencer needs of the window system, the dialogs, the
// driver and the outcome's outputs: its six ports, one per concern, handed
// over together. Everything runs on the user-interface thread.
#include "driver_port.h"
#include "main_window_port.h"
#include "outcome_sinks.h"
#include "run_dialogs.h"
#include "sequencer_clock.h"
#include "text_pane_port.h"

namespace orvanta {

// The sequencer's ports; each outlives the sequencer.
struct SequencerHost {
    SequencerClock& clock;
    TextPanePort& pane;
    MainWindowPort& window;
    RunDialogs& dialogs;
    DriverPort& driver;
    OutcomeSinks& sinks;  // where the recorder writes the run's outcome
};

}  // namespace orvanta
