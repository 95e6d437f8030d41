/*
 * Builds the '|'-joined data strings for the installer actions, reads them back, and turns a
 * tool's exit status into a decision. CheckInputs refuses unusable properties first and joins the
 * fields after that, so the Parse functions can rely on the field count and order it wrote. Each
 * Parse function checks its own fields again before it fills a struct. Decide and OutputLines work
 * on what the tool run gave and feed the log. No function here touches the system or keeps state
 * between calls; refusals come back as an empty result or false, with the reason in `why`.
 */
#include "graphics_decision.h"

namespace graphics_decision {

// The DLL moves and deletes results by exactly these names. A value missing here would stay behind
// in the user's key, and that key would then not be empty and not be deleted. Fewer names than the
// declared seven would leave null pointers at the end.
const char* const kResultValues[7] = {"Running",    "ScrollFlag",  "ScrollResult", "MoveFlag",
                                      "MoveResult", "NothingFlag", "NothingResult"};

namespace {

// CheckInputs writes its '|' as literals, so a change here has to be made there too.
constexpr char kSeparator = '|';
// Lumbrix sends an AddItem whose item fits 244 bytes: the folder, then
// Orvanta.exe quoted and the name.
constexpr std::size_t kMaxItem = 244;
// The closing quote is part of this text; the opening one is the 1 added in InstallDirAccepted's
// length check.
constexpr char kItemRest[] = "Orvanta.exe\",Graphics adapter test";
constexpr std::size_t kMaxSid = 184;

// Exactly `count` fields, or nothing: no field holds the separator.
std::optional<std::vector<std::string>> SplitFields(std::string_view text, std::size_t count,
                                                    const char* what, std::string& why) {
    // n separators give n + 1 fields, and empty ones are kept: "a||b" gives "a", "" and "b", and
    // empty text gives one empty field. That is how an empty user key at the end still counts as a
    // field.
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t at = text.find(kSeparator);
        fields.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    if (fields.size() != count) {
        why = std::string(what) + " has " + std::to_string(fields.size()) + " of its " +
              std::to_string(count) + " fields";
        return std::nullopt;
    }
    return fields;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

// The test for empty comes first because back() needs at least one character.
bool EndsInBackslash(const std::string& folder) { return !folder.empty() && folder.back() == '\\'; }

// "S-1-" and then numbers joined by '-', as Windows writes a SID.
bool IsSid(const std::string& sid) {
    if (sid.size() > kMaxSid || sid.compare(0, 4, "S-1-") != 0) return false;
    // True while the last character read is a digit. A '-' is accepted only after a digit and the
    // text must end in one, so "S-1-5-21" passes while "S-1-", "S-1-5-" and "S-1-5--21" do not.
    bool digit = false;
    for (std::size_t i = 4; i < sid.size(); ++i) {
        if (sid[i] >= '0' && sid[i] <= '9') {
            digit = true;
        } else if (sid[i] == '-' && digit) {
            digit = false;
        } else {
            return false;
        }
    }
    return digit;
}

const char* ProblemConsequence(OnProblem onProblem) {
    return onProblem == OnProblem::Fail
               ? "the installation fails and is rolled back (GRAPHICSPROBLEM=fail)"
               : "the package is installed and the decision recorded (GRAPHICSPROBLEM=record)";
}

std::string Status(int status) { return "(orvanta-result exit status " + std::to_string(status) + ")"; }

// Shared ending for outcomes that leave the question open: these install even under
// GRAPHICSPROBLEM=fail.
constexpr char kRecorded[] = "; the package is installed and the decision recorded";

}  // namespace

bool InstallDirAccepted(const std::string& installDir, const std::string& programFiles, std::string& why) {
    const std::string named = "INSTALLDIR '" + installDir + "'";
    if (!EndsInBackslash(programFiles) || programFiles.find(kSeparator) != std::string::npos) {
        why = "the Program Files folder '" + programFiles + "' is not a folder";
        return false;
    }
    // Since `programFiles` ends in a backslash, the prefix can match only at a component boundary:
    // "C:\Program Files (x86)\" is not inside "C:\Program Files\". The size test refuses Program
    // Files itself.
    if (!EndsInBackslash(installDir) || installDir.size() <= programFiles.size() ||
        !StartsWithNoCase(installDir, programFiles)) {
        why = named + " is not a folder inside " + programFiles + ", which only administrators can change";
        return false;
    }
    for (const char c : installDir) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed, and would
        // be refused as a control character.
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view(",[]|\"/*?<>").find(c) != std::string::npos) {
            why = named +
                  " holds a character the package refuses (, [ ] | \" / * ? < > or a control character)";
            return false;
        }
    }
    // Each component below Program Files, as GetFullPathName would leave it.
    std::string_view rest(installDir);
    rest.remove_prefix(programFiles.size());
    while (!rest.empty()) {
        // A backslash is found on each pass, because the folder was checked to end in one and only
        // whole components are removed. Without that check, npos + 1 would wrap to 0 and the loop
        // would not advance.
        const std::size_t slash = rest.find('\\');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == ".." || component.back() == '.' ||
            component.back() == ' ') {
            why = named +
                  " is not named by its full path (an empty, '.' or '..' component, or one ending in "
                  "a dot or a blank)";
            return false;
        }
        rest.remove_prefix(slash + 1);
    }
    // The 1 is the opening quote, and sizeof less 1 leaves out the terminating zero. kItemRest has
    // 34 characters, so a folder of 209 gives 1 + 209 + 34 = 244 and fits, while 210 is refused.
    // The message gets the same limit as 244 - 35.
    if (1 + installDir.size() + sizeof kItemRest - 1 > kMaxItem) {
        why = named + " is too long for the group's item (at most " +
              std::to_string(kMaxItem - sizeof kItemRest) + " characters)";
        return false;
    }
    return true;
}

std::optional<ActionTexts> CheckInputs(const Inputs& in, std::string& why) {
    OnProblem onProblem = OnProblem::Record;
    if (in.graphicsProblem == "fail") {
        onProblem = OnProblem::Fail;
    } else if (in.graphicsProblem != "record") {
        why = "GRAPHICSPROBLEM is '" + in.graphicsProblem + "', neither record nor fail";
        return std::nullopt;
    }
    const bool asUser = in.context == "user";
    if (!asUser && in.context != "system") {
        why = "the context is '" + in.context + "', neither user nor system";
        return std::nullopt;
    }
    // The SID is used only to build the user's key, so for "system" it is neither checked nor
    // needed.
    if (asUser && !IsSid(in.userSid)) {
        why = "UserSID '" + in.userSid + "' is not a SID";
        return std::nullopt;
    }
    if (!InstallDirAccepted(in.installDir, in.programFiles, why)) return std::nullopt;
    for (const std::string* folder : {&in.userGroupFolder, &in.commonGroupFolder}) {
        if (!EndsInBackslash(*folder) || folder->find(kSeparator) != std::string::npos) {
            why = "the group folder '" + *folder + "' does not end in a backslash or holds a '|'";
            return std::nullopt;
        }
    }
    // The key goes into several joined texts, so it may hold no separator. An empty stamp needs
    // its own test, as a search for a wrong character in it finds none.
    if (in.packageKey.empty() || in.packageKey.find(kSeparator) != std::string::npos ||
        in.stamp.find_first_not_of("0123456789-") != std::string::npos || in.stamp.empty()) {
        why = "the package's key or the time is not usable";
        return std::nullopt;
    }
    const std::string machineKey = "HKEY_LOCAL_MACHINE\\" + in.packageKey;
    // Left empty for "system"; `decide` and `undoResults` then end in '|', which still splits into
    // five and two fields.
    const std::string userKey = asUser ? "HKEY_USERS\\" + in.userSid + "\\" + in.packageKey : std::string();
    const std::string cleanup = in.installDir + "Cleanup\\";
    const std::string record = cleanup + "Lumbrix clean-up " + in.stamp + ".reg";
    ActionTexts texts;
    // The order must match the indexes in ParseDecideData: problem handling, context, tool,
    // machine key, user key.
    texts.decide = std::string(onProblem == OnProblem::Fail ? "fail" : "record") + "|" + in.context + "|" +
                   in.installDir + "orvanta-result.exe|" + machineKey + "|" + userKey;
    texts.undoResults = machineKey + "|" + userKey;
    texts.undoGroup = in.userGroupFolder + "|" + in.commonGroupFolder + "|" + kShortcut;
    // The record's path goes into both `record` and `restore`, so the rollback looks for the very
    // file that was to be written.
    texts.record = cleanup + "lumbrix-check.exe|" + cleanup + "Lumbrix.dat|" + record;
    texts.restore = record;
    return texts;
}

std::optional<DecideData> ParseDecideData(std::string_view text, std::string& why) {
    const auto fields = SplitFields(text, 5, "the custom action's data", why);
    if (!fields) return std::nullopt;
    const std::vector<std::string>& f = *fields;
    DecideData data;
    if (f[0] == "fail") {
        data.onProblem = OnProblem::Fail;
    } else if (f[0] != "record") {
        why = "GRAPHICSPROBLEM is '" + f[0] + "', neither record nor fail";
        return std::nullopt;
    }
    if (f[1] != "user" && f[1] != "system") {
        why = "the context is '" + f[1] + "', neither user nor system";
        return std::nullopt;
    }
    data.testRan = f[1] == "user";
    data.tool = f[2];
    data.machineKey = f[3];
    data.userKey = f[4];
    // The last test refuses both mismatches: a user's test without a user key, and a system run
    // that names one.
    if (data.tool.empty() || data.machineKey.empty() || data.testRan == data.userKey.empty()) {
        why = "the custom action's data names no tool, no key, or no user's key for the user's test";
        return std::nullopt;
    }
    return data;
}

std::optional<UndoResultsData> ParseUndoResultsData(std::string_view text, std::string& why) {
    const auto fields = SplitFields(text, 2, "the rollback data", why);
    if (!fields) return std::nullopt;
    // Only the machine key is required; an empty user key means there is none to clear.
    if ((*fields)[0].empty()) {
        why = "the rollback data names no key";
        return std::nullopt;
    }
    return UndoResultsData{(*fields)[0], (*fields)[1]};
}

std::optional<UndoGroupData> ParseUndoGroupData(std::string_view text, std::string& why) {
    const auto fields = SplitFields(text, 3, "the rollback data", why);
    if (!fields) return std::nullopt;
    UndoGroupData data;
    for (const std::string& folder : {(*fields)[0], (*fields)[1]}) {
        // The rollback appends the shortcut's name straight to the folder, and cuts the last
        // character to get the folder's own path. Without the backslash both paths would be wrong.
        if (!EndsInBackslash(folder)) {
            why = "the group folder '" + folder + "' does not end in a backslash";
            return std::nullopt;
        }
        data.groupFolders.push_back(folder);
    }
    data.shortcut = (*fields)[2];
    // A separator or colon here could make the joined path point outside the group folder.
    if (data.shortcut.empty() || data.shortcut.find_first_of("\\/:") != std::string::npos) {
        why = "the rollback data names no plain file name for the shortcut";
        return std::nullopt;
    }
    return data;
}

std::optional<RecordData> ParseRecordData(std::string_view text, std::string& why) {
    const auto fields = SplitFields(text, 3, "the custom action's data", why);
    if (!fields) return std::nullopt;
    RecordData data{(*fields)[0], (*fields)[1], (*fields)[2]};
    if (data.checker.empty() || data.dat.empty() || data.record.empty()) {
        why = "the custom action's data names no lumbrix-check, no Lumbrix.dat or no record";
        return std::nullopt;
    }
    return data;
}

Decision Decide(const DecideData& data, const ToolRun& run) {
    // Must come before the status test: the DLL passes an empty ToolRun when the test did not run,
    // which would otherwise read as "no outcome" with no reason given.
    if (!data.testRan) {
        return {"not run",
                "Decision: the graphics test was not run: the installation runs as LocalSystem, on no user's "
                "desktop; the package is installed and the decision recorded",
                false};
    }
    if (!run.status)
        return {"no outcome", "Decision: the graphics test gave no outcome (" + run.why + ")" + kRecorded,
                false};
    const int status = *run.status;
    switch (status) {
        case kSuccessful:
            return {"successful",
                    "Decision: the graphics adapter suits the modem " + Status(status) +
                        "; the package is installed",
                    false};
        case kProblem:
            return {"problem",
                    "Decision: the graphics adapter has a problem " + Status(status) + "; " +
                        ProblemConsequence(data.onProblem),
                    data.onProblem == OnProblem::Fail};
        // From here on the adapter was not judged, so `onProblem` is not consulted.
        case kCannotTell:
            return {"cannot tell",
                    "Decision: the driver could not tell whether the graphics adapter suits the modem " +
                        Status(status) + kRecorded,
                    false};
        case kNoDriver:
            return {"no driver",
                    "Decision: no driver was found, so the graphics adapter was not tested " +
                        Status(status) + kRecorded,
                    false};
        case kDriverRefused:
            return {"driver refused",
                    "Decision: the driver refused to start the graphics test " + Status(status) + kRecorded,
                    false};
        // Takes kNoOutcome and any status not listed, so an unexpected exit code does not fail the
        // installation.
        default:
            return {"no outcome", "Decision: the graphics test gave no outcome " + Status(status) + kRecorded,
                    false};
    }
}

std::vector<std::string> OutputLines(std::string_view output, std::size_t maxLines, std::size_t maxLine) {
    std::vector<std::string> lines;
    std::size_t dropped = 0;
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        // The last line may lack a line end; the whole rest is then taken, since npos + 1 would
        // remove nothing.
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Skipped before the count, so blank lines use up no place and are not reported as
        // dropped.
        if (line.empty()) continue;
        // A line that does not fit at all counts as not logged, as one past the count does.
        if (lines.size() == maxLines || maxLine == 0) {
            ++dropped;
            continue;
        }
        // The cut-off end of a long line is not counted in `dropped`.
        lines.emplace_back(line.substr(0, maxLine));
    }
    // The summary comes on top of `maxLines`: 45 non-empty lines with a limit of 40 give 41
    // entries, the last being "(5 more lines not logged)".
    if (dropped > 0) lines.push_back("(" + std::to_string(dropped) + " more lines not logged)");
    return lines;
}

}  // namespace graphics_decision
