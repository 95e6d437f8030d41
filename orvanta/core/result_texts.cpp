#include "result_texts.h"

namespace orvanta {

namespace {

void ChooseOne(bool selected, std::int32_t flag, std::int32_t verdict, const char* skippedText,
               std::string& flagText, std::string& resultText) {
    resultText = TEXT_BLANK;
    if (!selected) {
        flagText = skippedText;
    } else if (flag != FLAG_EXECUTED) {
        flagText = TEXT_DRIVER_ERROR;
    } else {
        flagText = TEXT_EXECUTED;
        resultText = VerdictText(verdict);
    }
}

}  // namespace

const char* VerdictText(std::int32_t verdict) {
    switch (verdict) {
        case VERDICT_SUCCESS:
            return TEXT_VERDICT_SUCCESS;
        case VERDICT_CARD_PROBLEM:
            return TEXT_VERDICT_CARD_PROBLEM;
        case VERDICT_UNDETERMINED:
            return TEXT_VERDICT_UNDETERMINED;
        default:
            return TEXT_VERDICT_UNDEFINED;
    }
}

ResultDialogTexts ChooseResultTexts(const RunSettingsRecord& settings, const TestOutcomeRecord& outcome) {
    ResultDialogTexts t;
    if (settings.bDriverMissing) {
        t.scrollFlag = t.moveFlag = t.nothingFlag = TEXT_NO_DRIVER;
        t.scrollResult = t.moveResult = t.nothingResult = TEXT_BLANK;
        return t;
    }
    ChooseOne(settings.bScrollTest, outcome.nScrollFlag, outcome.nScrollResult, TEXT_SKIPPED_SCROLL,
              t.scrollFlag, t.scrollResult);
    ChooseOne(settings.bMoveTest, outcome.nMoveFlag, outcome.nMoveResult, TEXT_SKIPPED, t.moveFlag,
              t.moveResult);
    ChooseOne(settings.bNothingTest, outcome.nNothingFlag, outcome.nNothingResult, TEXT_SKIPPED,
              t.nothingFlag, t.nothingResult);
    return t;
}

}  // namespace orvanta
