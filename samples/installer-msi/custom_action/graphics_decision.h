#pragma once
// What the sample MSI package's custom actions decide, portable: the inputs
// checked before the installation changes anything, each deferred and
// rollback action's data built from them and read back, and the decision on
// orvanta-result's exit status. The DLL around it (graphics_decision_msi.cpp)
// reads the properties, runs the tools, writes the log lines and the registry
// values, and returns the result.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics_decision {

// What a problem does, from the package's property GRAPHICSPROBLEM.
enum class OnProblem {
    Record,  // "record" (the default): install, and record the decision
    Fail,    // "fail": fail the installation, which Windows Installer rolls back (1603)
};

// The properties the immediate action CheckInputs reads, as the installer
// gives them.
struct Inputs {
    std::string graphicsProblem;    // GRAPHICSPROBLEM
    std::string installDir;         // INSTALLDIR, ending in a backslash
    std::string programFiles;       // ProgramFilesFolder (ProgramFiles64Folder for a 64-bit package)
    std::string context;            // GraphicsTestContext: "user", or "system" as LocalSystem
    std::string userSid;            // UserSID, the installing account's
    std::string packageKey;         // PackageKey: the package's key below HKEY_LOCAL_MACHINE
    std::string userGroupFolder;    // UserGroupFolder and CommonGroupFolder: where the shell
    std::string commonGroupFolder;  // may make the program group, each ending in a backslash
    std::string stamp;              // the time, for the clean-up record's name: "20270104-175700"
};

// The data of each deferred and rollback action, fields joined by '|'. No
// field holds a '|': every one is checked, so no property's text can shift
// another field.
struct ActionTexts {
    std::string decide;       // DecideOnGraphicsTest
    std::string undoResults;  // UndoResultsOnRollback
    std::string undoGroup;    // UndoGroupOnRollback
    std::string record;       // RecordCleanup
    std::string restore;      // RestoreCleanupOnRollback
};

// The data, or nothing with `why` (the log line's text) for an input the
// package refuses: the installation then fails before it changed anything.
std::optional<ActionTexts> CheckInputs(const Inputs& inputs, std::string& why);

// Where the package may be installed: a folder below `programFiles` (not
// Program Files itself), named by its full path (no "." or ".." component,
// no empty one, none ending in a dot or a blank), without ',' '[' ']' (which
// Lumbrix's item cannot hold), '|' (the actions' separator), quotes,
// wildcards or control characters, and short enough for the group's item to
// fit Lumbrix's command. False with `why`.
bool InstallDirAccepted(const std::string& installDir, const std::string& programFiles, std::string& why);

// The shortcut's name, as Lumbrix.dat's item gives it.
inline constexpr char kShortcut[] = "Graphics adapter test.lnk";
// Orvanta's result values below <key>\HostBasedModemData\Parameters\PropPage\TestApp.
inline constexpr char kResultSuffix[] = "\\HostBasedModemData\\Parameters\\PropPage\\TestApp";
extern const char* const kResultValues[7];

// DecideOnGraphicsTest's data. machineKey: HKEY_LOCAL_MACHINE\<package key>,
// where the results and GraphicsTest are recorded; userKey:
// HKEY_USERS\<SID>\<package key>, where Orvanta, running as the installing
// user, wrote them ("" when the test did not run).
struct DecideData {
    OnProblem onProblem = OnProblem::Record;
    bool testRan = true;
    std::string tool;
    std::string machineKey;
    std::string userKey;
};
std::optional<DecideData> ParseDecideData(std::string_view text, std::string& why);

// UndoResultsOnRollback's data: the same two keys ("" for no user key).
struct UndoResultsData {
    std::string machineKey;
    std::string userKey;
};
std::optional<UndoResultsData> ParseUndoResultsData(std::string_view text, std::string& why);

// UndoGroupOnRollback's data: the two folders the shell may have made the
// group in (each ending in a backslash), and the item's file name.
struct UndoGroupData {
    std::vector<std::string> groupFolders;
    std::string shortcut;
};
std::optional<UndoGroupData> ParseUndoGroupData(std::string_view text, std::string& why);

// RecordCleanup's data: lumbrix-check.exe, the clean-up's Lumbrix.dat, and
// the record to write; RestoreCleanupOnRollback's: that record.
struct RecordData {
    std::string checker;
    std::string dat;
    std::string record;
};
std::optional<RecordData> ParseRecordData(std::string_view text, std::string& why);

// How orvanta-result ended: its exit status, or nothing when it could not be
// run or did not end in time (then `why` says which).
struct ToolRun {
    std::optional<int> status;
    std::string why;
};

struct Decision {
    std::string state;      // GraphicsTest: successful, problem, cannot tell, no driver,
                            // driver refused, no outcome, not run
    std::string words;      // the log line, starting "Decision: "
    bool failInstallation;  // true only for a problem under GRAPHICSPROBLEM=fail
};

// orvanta-result's exit statuses.
inline constexpr int kSuccessful = 0;
inline constexpr int kProblem = 1;
inline constexpr int kNoOutcome = 2;
inline constexpr int kCannotTell = 3;
inline constexpr int kNoDriver = 4;
inline constexpr int kDriverRefused = 5;

Decision Decide(const DecideData& data, const ToolRun& run);

// The text a tool wrote, as log lines: split at line ends (CR LF or LF), empty
// lines dropped, each line cut to `maxLine` bytes and at most `maxLines` lines
// (the rest, and with a `maxLine` of 0 every line, is summed up in one last
// line).
std::vector<std::string> OutputLines(std::string_view output, std::size_t maxLines, std::size_t maxLine);

}  // namespace graphics_decision
