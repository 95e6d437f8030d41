#include "dialog_values.h"

#include "common/bounded_text.h"
#include "decimal_text.h"

namespace orvanta {

void StoreDriverNameFromDialog(RunSettingsRecord& settings, std::string_view typed) {
    common::CopyToField(settings.szDriverName, typed, common::IfTooLong::Cut);
}

SettingsFieldTexts LoadSettingsFields(const RunSettingsRecord& settings) {
    return {FormatDecimal(settings.nMoveRepeat), FormatDecimal(settings.nScrollRepeat),
            FormatDecimal(settings.nMoveSpeed), FormatDecimal(settings.nScrollSpeed)};
}

void StoreSettingsFields(RunSettingsRecord& settings, const SettingsFieldTexts& fields) {
    settings.nMoveRepeat = ParseDecimal(fields.moveRepeat);
    settings.nScrollRepeat = ParseDecimal(fields.scrollRepeat);
    settings.nMoveSpeed = ParseDecimal(fields.moveSpeed);
    settings.nScrollSpeed = ParseDecimal(fields.scrollSpeed);
}

}  // namespace orvanta
