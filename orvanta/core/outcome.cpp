#include "outcome.h"

namespace orvanta {

TestOutcomeRecord TestOutcome;

namespace {
void SettleOne(std::int32_t& flag, bool selected) {
    if (flag == FLAG_DRIVER_ERROR) return;
    flag = selected ? FLAG_EXECUTED : FLAG_SKIPPED;
}
}  // namespace

void SettleFlags(const RunSettingsRecord& settings, TestOutcomeRecord& outcome) {
    if (settings.bDriverMissing) {
        outcome.nScrollFlag = FLAG_NO_DRIVER;
        outcome.nMoveFlag = FLAG_NO_DRIVER;
        outcome.nNothingFlag = FLAG_NO_DRIVER;
        return;
    }
    SettleOne(outcome.nScrollFlag, settings.bScrollTest);
    SettleOne(outcome.nMoveFlag, settings.bMoveTest);
    SettleOne(outcome.nNothingFlag, settings.bNothingTest);
}

}  // namespace orvanta
