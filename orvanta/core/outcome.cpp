#include "outcome.h"

namespace orvanta {

TestOutcomeRecord TestOutcome;

namespace {
void SettleOne(std::int32_t& flag, bool selected) {
    if (flag == kFlagDriverError) return;
    flag = selected ? kFlagExecuted : kFlagSkipped;
}
}  // namespace

void SettleFlags(const RunSettingsRecord& settings, TestOutcomeRecord& outcome) {
    if (settings.bDriverMissing) {
        outcome.nScrollFlag = kFlagNoDriver;
        outcome.nMoveFlag = kFlagNoDriver;
        outcome.nNothingFlag = kFlagNoDriver;
        return;
    }
    SettleOne(outcome.nScrollFlag, settings.bScrollTest);
    SettleOne(outcome.nMoveFlag, settings.bMoveTest);
    SettleOne(outcome.nNothingFlag, settings.bNothingTest);
}

}  // namespace orvanta
