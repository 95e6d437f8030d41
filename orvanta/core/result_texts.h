#pragma once
// The six texts of the result dialog, chosen from the settings and outcome.
#include <cstdint>
#include <string>

#include "outcome.h"
#include "run_settings.h"

namespace orvanta {

constexpr char TEXT_NO_DRIVER[] = "No driver was found";
constexpr char TEXT_BLANK[] = " ";
constexpr char TEXT_SKIPPED_SCROLL[] = "Skipped";
constexpr char TEXT_SKIPPED[] = "Skipped ";  // move and do-nothing tests
constexpr char TEXT_EXECUTED[] = "Test was executed ";
constexpr char TEXT_DRIVER_ERROR[] = "Error while communicating with driver";
constexpr char TEXT_VERDICT_SUCCESS[] = "Test is successful.";
constexpr char TEXT_VERDICT_CARD_PROBLEM[] = "There is a problem with your graphic card.";
constexpr char TEXT_VERDICT_UNDETERMINED[] =
    "Can't determinate if a problem was coused by your graphic card.";
constexpr char TEXT_VERDICT_UNDEFINED[] = "Undefined result code.";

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
