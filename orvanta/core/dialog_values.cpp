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
    settings.nMoveRepeat = BoundedCount(ParseDecimal(fields.moveRepeat), kMoveRepeatLimit);
    settings.nScrollRepeat = BoundedCount(ParseDecimal(fields.scrollRepeat), kScrollRepeatLimit);
    settings.nMoveSpeed = BoundedCount(ParseDecimal(fields.moveSpeed), kMoveSpeedLimit);
    settings.nScrollSpeed = BoundedCount(ParseDecimal(fields.scrollSpeed), kScrollSpeedLimit);
}

}  // namespace orvanta
