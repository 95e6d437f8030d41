#pragma once
// What the manual-mode dialogs store into RunSettings.
#include <string>
#include <string_view>

#include "run_settings.h"

namespace orvanta {

// Driver-name dialog, OK: the typed text, cut to 39 characters.
void StoreDriverNameFromDialog(RunSettingsRecord& settings, std::string_view typed);

// Settings dialog: the four fields' texts, loaded as decimal text and stored
// back through ParseDecimal (blanks, sign, digits; no digits 0; saturating),
// each then bounded as on the command line (run_settings.h).
struct SettingsFieldTexts {
    std::string moveRepeat;    // 1008
    std::string scrollRepeat;  // 1006
    std::string moveSpeed;     // 1007 (hidden, still loaded and stored)
    std::string scrollSpeed;   // 1003
};

SettingsFieldTexts LoadSettingsFields(const RunSettingsRecord& settings);
void StoreSettingsFields(RunSettingsRecord& settings, const SettingsFieldTexts& fields);

}  // namespace orvanta
