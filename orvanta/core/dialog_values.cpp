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
    settings.nMoveRepeat = BoundedCount(ParseDecimal(fields.moveRepeat), MOVE_REPEAT_LIMIT);
    settings.nScrollRepeat = BoundedCount(ParseDecimal(fields.scrollRepeat), SCROLL_REPEAT_LIMIT);
    settings.nMoveSpeed = BoundedCount(ParseDecimal(fields.moveSpeed), MOVE_SPEED_LIMIT);
    settings.nScrollSpeed = BoundedCount(ParseDecimal(fields.scrollSpeed), SCROLL_SPEED_LIMIT);
}

}  // namespace orvanta
