/*
 * Picks the six texts of the result dialog. A missing driver overrides everything else; otherwise
 * each test is judged separately, by its selection first, then its flag, and by its verdict last.
 */
#include "result_texts.h"

namespace orvanta {

namespace {

// The result text stays blank unless the test was selected and its flag is kFlagExecuted, so a
// verdict number left over from an earlier run is not shown. The skipped text is a parameter
// because the scroll test's wording lacks the trailing space of the others.
void ChooseOne(bool selected, std::int32_t flag, std::int32_t verdict, const char* skippedText,
               std::string& flagText, std::string& resultText) {
    resultText = kTextBlank;
    if (!selected) {
        flagText = skippedText;
    } else if (flag != kFlagExecuted) {
        flagText = kTextDriverError;
    } else {
        flagText = kTextExecuted;
        resultText = VerdictText(verdict);
    }
}

}  // namespace

const char* VerdictText(std::int32_t verdict) {
    switch (verdict) {
        case kVerdictSuccess:
            return kTextVerdictSuccess;
        case kVerdictCardProblem:
            return kTextVerdictCardProblem;
        case kVerdictUndetermined:
            return kTextVerdictUndetermined;
        // Verdicts come from the driver's reply unfiltered, so an unknown number has to be
        // expected here.
        default:
            return kTextVerdictUndefined;
    }
}

ResultDialogTexts ChooseResultTexts(const RunSettingsRecord& settings, const TestOutcomeRecord& outcome) {
    ResultDialogTexts t;
    if (settings.bDriverMissing) {
        t.scrollFlag = t.moveFlag = t.nothingFlag = kTextNoDriver;
        t.scrollResult = t.moveResult = t.nothingResult = kTextBlank;
        return t;
    }
    ChooseOne(settings.bScrollTest, outcome.nScrollFlag, outcome.nScrollResult, kTextSkippedScroll,
              t.scrollFlag, t.scrollResult);
    ChooseOne(settings.bMoveTest, outcome.nMoveFlag, outcome.nMoveResult, kTextSkipped, t.moveFlag,
              t.moveResult);
    ChooseOne(settings.bNothingTest, outcome.nNothingFlag, outcome.nNothingResult, kTextSkipped,
              t.nothingFlag, t.nothingResult);
    return t;
}

}  // namespace orvanta
