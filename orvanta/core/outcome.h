#pragma once
// The outcome of a run: per test a flag and the driver's verdict, and how the
// flags are settled when a run ends.
#include <cstdint>

#include "run_settings.h"

namespace orvanta {

// Flag codes.
constexpr std::int32_t kFlagExecuted = 0;
constexpr std::int32_t kFlagSkipped = 1;
constexpr std::int32_t kFlagNoDriver = -1;
constexpr std::int32_t kFlagDriverError = -2;  // the driver did not accept a start or a stop

// Verdict codes as the driver returns them; any other value is undefined.
constexpr std::int32_t kVerdictSuccess = 0;
constexpr std::int32_t kVerdictCardProblem = 1;
constexpr std::int32_t kVerdictUndetermined = 3;

struct TestOutcomeRecord {
    std::int32_t nScrollFlag = 0;
    std::int32_t nScrollResult = 0;
    std::int32_t nMoveFlag = 0;
    std::int32_t nMoveResult = 0;
    std::int32_t nNothingFlag = 0;
    std::int32_t nNothingResult = 0;
};

// The process-wide outcome record; named by the program's entry alone, as
// RunSettings is.
extern TestOutcomeRecord TestOutcome;

// No driver: all three flags -1, verdicts untouched. Otherwise each flag
// keeps a -2, else becomes 0 (selected) or 1 (not selected).
void SettleFlags(const RunSettingsRecord& settings, TestOutcomeRecord& outcome);

}  // namespace orvanta
