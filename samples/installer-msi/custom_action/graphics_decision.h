#pragma once
// What the sample MSI package decides from the graphics test: the custom
// action's data as the package hands it over, and the decision on
// orvanta-result's exit status (0 suitable, 1 a problem, 2 no outcome).
// Portable: the DLL around it (graphics_decision_msi.cpp) only runs the tool,
// writes the log lines and the registry value, and returns the result.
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

// The custom action's data: "<on problem>|<context>|<orvanta-result.exe>|<ROOT\key>",
// fields in the package's order. The context is "user" when the installation
// runs as a user, "system" when it runs as LocalSystem (no user's desktop: the
// graphics test was not run). The key is the one given to Orvanta with /R.
struct ActionData {
    OnProblem onProblem = OnProblem::Record;
    bool testRan = true;
    std::string tool;
    std::string resultKey;
};

// The data parsed, or nothing with `why` for data the package never gives.
std::optional<ActionData> ParseActionData(std::string_view text, std::string& why);

// How orvanta-result ended: its exit status, or nothing when it could not be
// run or did not end in time (then `why` says which).
struct ToolRun {
    std::optional<int> status;
    std::string why;
};

struct Decision {
    std::string state;      // recorded as GraphicsTest: successful, problem, no outcome, not run
    std::string words;      // the log line, starting "Decision: "
    bool failInstallation;  // true only for a problem under GRAPHICSPROBLEM=fail
};

Decision Decide(const ActionData& data, const ToolRun& run);

// The rollback action's data: "<ROOT\key>|<folder>|<folder>|<shortcut>": the
// package's key (as in ActionData), the two folders the shell may have made
// the program group in (each ending in a backslash), the item's file name.
// Windows Installer rolls back what it wrote itself; this is what Lumbrix and
// Orvanta wrote, which it knows nothing of.
struct RollbackData {
    std::string packageKey;
    std::vector<std::string> groupFolders;
    std::string shortcut;
};

std::optional<RollbackData> ParseRollbackData(std::string_view text, std::string& why);

// The text a tool wrote, as log lines: split at line ends (CR LF or LF), empty
// lines dropped, each line cut to `maxLine` bytes and at most `maxLines` lines
// (the rest, and with a `maxLine` of 0 every line, is summed up in one last
// line).
std::vector<std::string> OutputLines(std::string_view output, std::size_t maxLines, std::size_t maxLine);

}  // namespace graphics_decision
