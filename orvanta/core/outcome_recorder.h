#pragma once
// The recorder that ends every run, and the start marker of an automatic run,
// over the outputs they write to.
//
// A result file that does not exist, cannot be opened or fails a write only
// loses the file output of that call: nothing is created, the remaining
// 4-byte writes of the call are skipped, the file is closed, and every other
// output and the caller's next step still happen.
#include "outcome.h"
#include "outcome_sinks.h"
#include "result_outputs.h"
#include "result_texts.h"
#include "run_settings.h"

namespace orvanta {

// Settles the flags, then (each if its switch is on) the result dialog, the
// registry value set ("Running" = 1 last), the 28-byte result file. Returns
// in every case: an output that fails, by a result or by throwing, loses
// only itself (a key or file it opened is closed) and the next one follows.
void RecordOutcome(const RunSettingsRecord& settings, TestOutcomeRecord& outcome,
                   OutcomeSinks& sinks) noexcept;

// Automatic mode only (does nothing in manual mode): the file's first 4
// bytes = 0, then "Running" = 0 in the registry.
void MarkRunStarted(const RunSettingsRecord& settings, OutcomeSinks& sinks);

}  // namespace orvanta
