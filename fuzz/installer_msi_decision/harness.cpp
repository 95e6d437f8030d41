// The sample MSI package's custom actions over untrusted text: the
// installation folder a user gives, the actions' data (CustomActionData,
// which a package can carry anything in) and the output of the tool they
// run, which becomes log lines.
//
// Besides the sanitizers' checks it requires that
//  - data that parses splits back into exactly the text it came from, a
//    decision fails the installation only for a problem under "fail", and
//    its words are one line;
//  - a folder CheckInputs takes gives data whose fields read back whole;
//  - rollback data that parses names two folders ending in a backslash and a
//    shortcut that is a plain file name;
//  - the log lines are at most the line bound long, hold no line end, and
//    number at most the line count bound plus the one summing up the rest.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "samples/installer-msi/custom_action/graphics_decision.h"

namespace {

using fuzz::Require;

void CheckDecideData(std::string_view text, int status, bool toolRan) {
    std::string why;
    const auto data = graphics_decision::ParseDecideData(text, why);
    Require(data.has_value() == why.empty(), "the data neither parsed nor said why");
    if (!data) return;
    const std::string onProblem = data->onProblem == graphics_decision::OnProblem::Fail ? "fail" : "record";
    const std::string context = data->testRan ? "user" : "system";
    Require(
        onProblem + "|" + context + "|" + data->tool + "|" + data->machineKey + "|" + data->userKey == text,
        "the parsed data does not give back its text");
    graphics_decision::ToolRun run;
    if (toolRan) run.status = status;
    const graphics_decision::Decision decision = graphics_decision::Decide(*data, run);
    const bool problem = data->testRan && toolRan && status == 1;
    Require(decision.failInstallation == (problem && data->onProblem == graphics_decision::OnProblem::Fail),
            "the installation fails for something else than a problem under fail");
    Require(decision.words.rfind("Decision: ", 0) == 0 && decision.words.find('\n') == std::string::npos,
            "the decision is not one line starting 'Decision: '");
}

void CheckRollbackData(std::string_view text) {
    std::string why;
    const auto data = graphics_decision::ParseUndoGroupData(text, why);
    Require(data.has_value() == why.empty(), "the rollback data neither parsed nor said why");
    if (!data) return;
    Require(data->groupFolders.size() == 2, "not two group folders");
    for (const std::string& folder : data->groupFolders)
        Require(!folder.empty() && folder.back() == '\\', "a group folder that does not end in a backslash");
    Require(!data->shortcut.empty() && data->shortcut.find_first_of("\\/:") == std::string::npos,
            "a shortcut that is not a plain file name");
}

// Inputs that CheckInputs takes give data whose fields read back whole.
void CheckInputs(std::string_view text) {
    graphics_decision::Inputs in;
    in.graphicsProblem = "record";
    in.installDir = std::string(text);
    in.programFiles = "C:\\Program Files\\";
    in.context = "user";
    in.userSid = "S-1-5-21-1";
    in.packageKey = "Software\\V";
    in.userGroupFolder = in.commonGroupFolder = "C:\\g\\";
    in.stamp = "1";
    std::string why;
    const auto texts = graphics_decision::CheckInputs(in, why);
    Require(texts.has_value() == why.empty(), "the inputs neither taken nor refused with a reason");
    if (!texts) return;
    const auto decide = graphics_decision::ParseDecideData(texts->decide, why);
    Require(decide && decide->tool == in.installDir + "orvanta-result.exe", "a taken folder shifts the data");
    const auto record = graphics_decision::ParseRecordData(texts->record, why);
    Require(record && record->checker == in.installDir + "Cleanup\\lumbrix-check.exe",
            "a taken folder shifts the data");
}

void CheckOutputLines(std::string_view output, std::size_t maxLines, std::size_t maxLine) {
    const auto lines = graphics_decision::OutputLines(output, maxLines, maxLine);
    Require(lines.size() <= maxLines + 1, "more log lines than the bound and its summary");
    const std::string summaryEnd = " more lines not logged)";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool summary =
            i + 1 == lines.size() && line.size() > summaryEnd.size() && line[0] == '(' &&
            line.compare(line.size() - summaryEnd.size(), summaryEnd.size(), summaryEnd) == 0;
        Require(summary || line.size() <= maxLine, "a log line longer than the bound");
        Require(!line.empty(), "an empty log line");
        Require(line.find('\n') == std::string::npos, "a line end inside a log line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const unsigned maxLines = input.Small(8);
    const unsigned maxLine = input.Small(64);
    const int status = static_cast<int>(input.U32());
    const bool toolRan = input.Bool();
    const std::string_view text = input.Rest();
    CheckDecideData(text, status, toolRan);
    CheckRollbackData(text);
    CheckInputs(text);
    CheckOutputLines(text, maxLines, maxLine);
    return 0;
}
