#include "outcome_port_win32.h"

#include "outcome.h"
#include "outcome_recorder.h"
#include "outcome_sinks_win32.h"
#include "run_settings.h"

namespace orvanta::win32 {

void Win32OutcomePort::RecordOutcome() {
    Win32OutcomeSinks sinks;
    orvanta::RecordOutcome(RunSettings, TestOutcome, sinks);
}

}  // namespace orvanta::win32
