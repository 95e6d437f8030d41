#pragma once
// The six texts of the result dialog, chosen from the settings and outcome.
#include <cstdint>
#include <string>

#include "outcome.h"
#include "run_settings.h"

namespace orvanta {

constexpr char kTextNoDriver[] = "No driver was found";
constexpr char kTextBlank[] = " ";
constexpr char kTextSkippedScroll[] = "Skipped";
constexpr char kTextSkipped[] = "Skipped ";  // move and do-nothing tests
constexpr char kTextExecuted[] = "Test was executed ";
constexpr char kTextDriverError[] = "Error while communicating with driver";
constexpr char kTextVerdictSuccess[] = "Test is successful.";
constexpr char kTextVerdictCardProblem[] = "There is a problem with your graphic card.";
constexpr char kTextVerdictUndetermined[] = "Can't determinate if a problem was coused by your graphic card.";
constexpr char kTextVerdictUndefined[] = "Undefined result code.";

// Field texts, named by the fields they fill (control ids in brackets).
struct ResultDialogTexts {
    std::string scrollFlag;     // 1015
    std::string scrollResult;   // 1013
    std::string moveFlag;       // 1016
    std::string moveResult;     // 1014
    std::string nothingFlag;    // 1017
    std::string nothingResult;  // 1018
};

// The text of a verdict value.
const char* VerdictText(std::int32_t verdict);

// The texts for settled flags: by the selection (not the flag 1) for skipped
// tests, the error text for any other flag than 0, else the verdict's text.
ResultDialogTexts ChooseResultTexts(const RunSettingsRecord& settings, const TestOutcomeRecord& outcome);

}  // namespace orvanta
