#pragma once
// The run's records, handed together by reference. The records themselves
// are process-wide (RunSettings, TestOutcome, ScrollState and the first-paint
// flag); the program's entry names them once and hands them to the
// application object, which hands them on to the windows and dialogs.
#include "outcome.h"
#include "run_settings.h"
#include "scroll_state.h"

namespace orvanta {

struct RunRecords {
    RunSettingsRecord& settings;
    TestOutcomeRecord& outcome;
    ScrollStateRecord& scroll;
    bool& firstPaintPending;  // true until the first paint has started the run
};

}  // namespace orvanta
