#include "command_line.h"

#include <string_view>

#include "common/bounded_text.h"
#include "common/case_fold.h"
#include "decimal_text.h"
#include "orvanta/res/resource.h"

namespace orvanta {

namespace {

using common::EqualNoCase;

void CancelPendingSinks(RunSettingsRecord& s) {
    if (s.bResultRegistry && s.szRegistryPath[0] == '\0') s.bResultRegistry = false;
    if (s.bResultFile && s.szResultFile[0] == '\0') s.bResultFile = false;
}

bool ApplyKeyword(RunSettingsRecord& s, std::string_view flag) {
    if (EqualNoCase(flag, "MANUAL"))
        s.bAutomatic = false;
    else if (EqualNoCase(flag, "A"))
        s.bAutomatic = true;
    else if (EqualNoCase(flag, "W"))
        s.bResultWindow = true;
    else if (EqualNoCase(flag, "R"))
        s.bResultRegistry = true;
    else if (EqualNoCase(flag, "F"))
        s.bResultFile = true;
    else if (EqualNoCase(flag, "N"))
        s.bNothingTest = true;
    else
        return false;
    return true;
}

void ApplyCountForm(RunSettingsRecord& s, std::string_view flag) {
    if (flag.size() < 3 || flag[2] < '0' || flag[2] > '9') return;
    const std::string_view form = flag.substr(0, 2);
    const int number = ParseDigits(flag.substr(2));
    if (EqualNoCase(form, "TS")) {
        s.nScrollRepeat = BoundedCount(number, kScrollRepeatLimit);
        if (number == 0) s.bScrollTest = false;
    } else if (EqualNoCase(form, "TM")) {
        s.nMoveRepeat = BoundedCount(number, kMoveRepeatLimit);
        if (number == 0) s.bMoveTest = false;
    } else if (EqualNoCase(form, "US")) {
        s.nScrollSpeed = BoundedCount(number, kScrollSpeedLimit);
    } else if (EqualNoCase(form, "UM")) {
        s.nMoveSpeed = BoundedCount(number, kMoveSpeedLimit);
    }
}

void ApplyValue(RunSettingsRecord& s, std::string_view value) {
    if (s.bResultRegistry && s.szRegistryPath[0] == '\0') {
        if (!common::CopyToField(s.szRegistryPath, value, common::IfTooLong::LeaveUntouched,
                                 kResultKeySuffix)) {
            s.bResultRegistry = false;
        }
    } else if (s.bResultFile && s.szResultFile[0] == '\0') {
        if (!common::CopyToField(s.szResultFile, value, common::IfTooLong::LeaveUntouched))
            s.bResultFile = false;
    } else if (common::CopyToField(s.szDriverName, value, common::IfTooLong::LeaveUntouched)) {
        s.bDriverMissing = false;
    } else {
        s.szDriverName[0] = '\0';
        s.bDriverMissing = true;
    }
}

// One argument: `text` without its flag character; `isFlag` when it had one.
void ParseParam(RunSettingsRecord& settings, std::string_view text, bool isFlag) {
    if (!isFlag) {
        ApplyValue(settings, text);
        return;
    }
    CancelPendingSinks(settings);
    if (!ApplyKeyword(settings, text)) ApplyCountForm(settings, text);
}

void ClearResultPaths(RunSettingsRecord& settings) {
    settings.szResultFile[0] = '\0';
    settings.szRegistryPath[0] = '\0';
}

void ApplyDefaultSink(RunSettingsRecord& settings) {
    if (!settings.bResultRegistry && !settings.bResultFile) settings.bResultWindow = true;
}

void ApplyCountDefaults(RunSettingsRecord& settings) {
    if (settings.nMoveRepeat == 0) {
        settings.bMoveTest = false;
        if (!settings.bAutomatic) settings.nMoveRepeat = 1;
    }
    if (settings.nScrollRepeat == 0) {
        settings.bScrollTest = false;
        if (!settings.bAutomatic) settings.nScrollRepeat = 1;
    }
}

}  // namespace

void ParseArguments(RunSettingsRecord& settings, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const bool isFlag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
        ParseParam(settings, std::string_view(arg).substr(isFlag ? 1 : 0), isFlag);
    }
}

void PrepareRunSettings(RunSettingsRecord& settings, const std::vector<std::string>& args) {
    ClearResultPaths(settings);
    ParseArguments(settings, args);
    ApplyDefaultSink(settings);
    ApplyCountDefaults(settings);
}

unsigned DocumentResourceId(const RunSettingsRecord& settings) {
    return settings.bAutomatic ? IDR_MAINFRAME : IDR_MANUAL;
}

}  // namespace orvanta
