#include "graphics_decision.h"

namespace graphics_decision {

namespace {

constexpr char kSeparator = '|';
constexpr std::size_t kFieldCount = 4;

// At most `count` fields: the last one takes the rest of the text, separators and all.
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() < count) {
        const std::size_t at = text.find(kSeparator);
        if (at == std::string_view::npos || fields.size() == count - 1) {
            fields.push_back(text);
            break;
        }
        fields.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    return fields;
}

const char* ProblemConsequence(OnProblem onProblem) {
    return onProblem == OnProblem::Fail
               ? "the installation fails and is rolled back (GRAPHICSPROBLEM=fail)"
               : "the package is installed and the decision recorded (GRAPHICSPROBLEM=record)";
}

}  // namespace

std::optional<ActionData> ParseActionData(std::string_view text, std::string& why) {
    const std::vector<std::string_view> fields = SplitFields(text, kFieldCount);
    if (fields.size() != kFieldCount) {
        why = "the custom action's data has " + std::to_string(fields.size()) + " of its " +
              std::to_string(kFieldCount) + " fields";
        return std::nullopt;
    }
    ActionData data;
    if (fields[0] == "fail") {
        data.onProblem = OnProblem::Fail;
    } else if (fields[0] == "record") {
        data.onProblem = OnProblem::Record;
    } else {
        why = "GRAPHICSPROBLEM is '" + std::string(fields[0]) + "', neither record nor fail";
        return std::nullopt;
    }
    if (fields[1] == "user") {
        data.testRan = true;
    } else if (fields[1] == "system") {
        data.testRan = false;
    } else {
        why = "the context is '" + std::string(fields[1]) + "', neither user nor system";
        return std::nullopt;
    }
    data.tool = std::string(fields[2]);
    data.resultKey = std::string(fields[3]);
    if (data.tool.empty() || data.resultKey.empty()) {
        why = "the custom action's data names no tool or no key";
        return std::nullopt;
    }
    return data;
}

std::optional<RollbackData> ParseRollbackData(std::string_view text, std::string& why) {
    // The key first and the shortcut last: neither a key nor a file name holds '|' here.
    const std::vector<std::string_view> fields = SplitFields(text, kFieldCount);
    if (fields.size() != kFieldCount) {
        why = "the rollback data has " + std::to_string(fields.size()) + " of its " +
              std::to_string(kFieldCount) + " fields";
        return std::nullopt;
    }
    RollbackData data;
    data.packageKey = std::string(fields[0]);
    data.shortcut = std::string(fields[3]);
    for (std::string_view folder : {fields[1], fields[2]}) {
        if (folder.empty() || folder.back() != '\\') {
            why = "the group folder '" + std::string(folder) + "' does not end in a backslash";
            return std::nullopt;
        }
        data.groupFolders.emplace_back(folder);
    }
    if (data.packageKey.empty() || data.shortcut.empty() ||
        data.shortcut.find_first_of("\\/:") != std::string::npos) {
        why = "the rollback data names no key, or no plain file name for the shortcut";
        return std::nullopt;
    }
    return data;
}

Decision Decide(const ActionData& data, const ToolRun& run) {
    if (!data.testRan) {
        return {"not run",
                "Decision: the graphics test was not run: the installation runs as LocalSystem, on no user's "
                "desktop; the package is installed and the decision recorded",
                false};
    }
    if (!run.status) {
        return {"no outcome",
                "Decision: the graphics test gave no outcome (" + run.why +
                    "); the package is installed and the decision recorded",
                false};
    }
    switch (*run.status) {
        case 0:
            return {
                "successful",
                "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package "
                "is installed",
                false};
        case 1:
            return {
                "problem",
                std::string("Decision: the graphics adapter has a problem (orvanta-result exit status 1); ") +
                    ProblemConsequence(data.onProblem),
                data.onProblem == OnProblem::Fail};
        default:
            return {"no outcome",
                    "Decision: the graphics test gave no outcome (orvanta-result exit status " +
                        std::to_string(*run.status) + "); the package is installed and the decision recorded",
                    false};
    }
}

std::vector<std::string> OutputLines(std::string_view output, std::size_t maxLines, std::size_t maxLine) {
    std::vector<std::string> lines;
    std::size_t dropped = 0;
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // A line that does not fit at all counts as not logged, as one past the count does.
        if (lines.size() == maxLines || maxLine == 0) {
            ++dropped;
            continue;
        }
        lines.emplace_back(line.substr(0, maxLine));
    }
    if (dropped > 0) lines.push_back("(" + std::to_string(dropped) + " more lines not logged)");
    return lines;
}

}  // namespace graphics_decision
