// lumbrix-check's check of a whole Lumbrix.dat, as the tool runs it: the
// input's first byte picks the code page (bit 0: 932 or a single-byte one)
// and the check's work budget (bits 1-7), the rest is the file. Hostile files
// are the point: counts of 2147483647, thousands of sections, duplicate and
// unreachable rules, names without end.
//
// The budget: 0xfe and 0xff give the tool's own (kCheckWorkBudget, 16
// million steps); every other first byte one of kSmallBudgets, a few thousand
// steps at most. A check the small budget is enough for runs exactly as under
// the tool's own budget (the budget only acts when it runs out), so every
// property below is checked on it; a file that asks for more (1,000 rules of
// 1,000 value names: about a million steps, some 50 ms here) stops early, so
// one run of it does not cost what a thousand small ones do. Stopped there,
// the check must say so (an error of the file as a whole) and still keep
// every property of its findings and commands.
//
// Besides the sanitizers' checks it requires that
//  - the work is bounded by what the file asks for: every read of the file
//    and every look-up in it costs a step, and a check spends at most
//    kStepsPerRead steps for each read its counts make it take, plus
//    kStepsPerByte for each byte of the file (look-ups go by name, loops by
//    the bounded counts), and never runs out of its budget (the tool's own;
//    a small one runs out only with the finding that says so);
//  - every finding stands on a real line: one that holds a section or a key
//    of the file (or line 0, the file as a whole; line 1 for its encoding);
//  - findings come in line order, each with one of the documented codes, at
//    most kListedPerCode of a code listed (the others counted), an accepted
//    one accepted by a comment line before its own; the exit status is that
//    of the worst finding not accepted, counted ones included;
//  - every DDE command the check shows is whole: one '[' at its start, one
//    ']' at its end, and at most 255 characters;
//  - the rules listed are at most kListedRules, in the order of their
//    numbers, each on the line of its section, its words saying its number
//    and line, at most kValuesNamed of its value names and deletions listed,
//    every deletion under the key it acts on; rules are counted past the list
//    only when it is full.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "tools/lumbrix_analysis/config_check.h"
#include "fuzz/common/fuzz_check.h"
#include "tools/lumbrix_analysis/profile_text.h"
#include "lumbrix/core/reg_cleaner.h"
#include "tools/lumbrix_analysis/work_budget.h"

namespace {

using fuzz::Require;

constexpr std::size_t kStepsPerRead = 16;
constexpr std::size_t kStepsPerByte = 16;
constexpr char kPath[] = "C:\\app\\Lumbrix.dat";
// The small budgets, picked by bits 1-2 of the first byte (bits 3-7 not all set).
constexpr std::size_t kSmallBudgets[] = {1000, 250, 4000, 60};

std::size_t BudgetFor(std::uint8_t first) {
    const unsigned pick = first >> 1;
    return pick == 0x7f ? lumbrix_analysis::kCheckWorkBudget : kSmallBudgets[pick & 3];
}

// The file's reader, counting what the check reads.
class CountingReader : public lumbrix::ProfileReader {
public:
    explicit CountingReader(lumbrix::ProfileReader& inner) : m_inner(inner) {}
    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        ++reads;
        return m_inner.GetString(file, section, key, defaultText, bufferSize);
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        ++reads;
        return m_inner.GetInt(file, section, key, defaultValue);
    }
    std::uint64_t FileBytes(const std::string& file) override { return m_inner.FileBytes(file); }
    std::size_t reads = 0;

private:
    lumbrix::ProfileReader& m_inner;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const lumbrix::SingleByteCodePage singleByte;
    const lumbrix::ShiftJisCodePage shiftJis;
    const lumbrix::CodePage& codePage =
        (data[0] & 1) != 0 ? static_cast<const lumbrix::CodePage&>(shiftJis) : singleByte;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::size_t limit = BudgetFor(data[0]);
    lumbrix_analysis::WorkBudget budget(limit);
    const auto shared = std::make_shared<lumbrix_analysis::ProfileText>(file);
    lumbrix_analysis::ProfileText& text = *shared;
    text.ChargeLookupsTo(&budget);
    lumbrix_analysis::ProfileTextReader files;
    files.AddFile(kPath, shared);
    CountingReader reader(files);
    const lumbrix_analysis::ConfigReport report =
        lumbrix_analysis::CheckConfig(text, reader, kPath, codePage, budget);

    if (limit == lumbrix_analysis::kCheckWorkBudget)
        Require(!budget.Exceeded(), "a check of a small file never runs out of its budget");
    if (budget.Exceeded()) {
        // Only a small budget runs out; the check says so, as an error of the file as a whole.
        Require(std::any_of(report.findings.begin(), report.findings.end(),
                            [](const lumbrix_analysis::Finding& f) {
                                return f.line == 0 && f.severity == lumbrix_analysis::Severity::Error;
                            }),
                "a check stopped by its budget says so");
    } else {
        Require(budget.Spent() <= kStepsPerRead * reader.reads + kStepsPerByte * file.size(),
                "the work of a check is bounded by the reads its counts ask for and the size of the file");
    }

    std::set<int> realLines = {0, 1};
    for (const lumbrix_analysis::ProfileSection& section : text.Sections()) {
        realLines.insert(section.line);
        for (const lumbrix_analysis::ProfileKey& key : section.keys) realLines.insert(key.line);
    }
    int previous = 0;
    int worst = 0;
    const std::vector<std::string_view>& codes = lumbrix_analysis::FindingCodes();
    std::map<std::string, std::size_t> listed;
    for (const lumbrix_analysis::Finding& finding : report.findings) {
        Require(realLines.count(finding.line) != 0,
                "a finding stands on a line that holds a section or a key");
        Require(finding.line >= previous, "findings come in line order");
        Require(!finding.text.empty(), "a finding says something");
        Require(std::find(codes.begin(), codes.end(), finding.code) != codes.end(),
                "a finding has a known code");
        Require(++listed[finding.code] <= lumbrix_analysis::kListedPerCode,
                "a code lists at most its first few");
        if (finding.acceptedAt != 0)
            Require(realLines.count(finding.acceptedAt) != 0 && finding.acceptedAt < finding.line,
                    "an accepting comment stands before what it accepts");
        previous = finding.line;
        if (finding.acceptedAt == 0)
            worst = std::max(worst, finding.severity == lumbrix_analysis::Severity::Error ? 2 : 1);
    }
    for (const lumbrix_analysis::UnlistedFindings& more : report.unlisted) {
        Require(listed[more.code] == lumbrix_analysis::kListedPerCode, "only a code listed in full has more");
        if (more.count > 0) worst = std::max(worst, more.error ? 2 : 1);
    }
    Require(lumbrix_analysis::ExitStatusOf(report) == worst, "the exit status is that of the worst finding");

    for (const std::string& command : report.commands) {
        Require(command.size() >= 2 && command.size() <= 255, "a command fits the shell's buffer");
        Require(command.front() == '[' && command.back() == ']', "a command is whole");
    }

    std::set<int> sectionLines;
    for (const lumbrix_analysis::ProfileSection& section : text.Sections()) sectionLines.insert(section.line);
    Require(report.rules.size() <= lumbrix_analysis::kListedRules, "the rules listed are bounded");
    Require(report.unlistedRules == 0 || report.rules.size() == lumbrix_analysis::kListedRules,
            "rules are counted only past a full list");
    for (std::size_t i = 0; i < report.rules.size(); ++i) {
        const lumbrix_analysis::RuleSummary& rule = report.rules[i];
        Require(i == 0 || rule.number > report.rules[i - 1].number,
                "rules come in the order of their numbers");
        Require(sectionLines.count(rule.line) != 0, "a rule stands on the line of a section");
        Require(rule.text.rfind("rule " + std::to_string(rule.number) + " (line " +
                                    std::to_string(rule.line) + "): under " + rule.keyPath + ", ",
                                0) == 0,
                "a rule's words say its number, line and key");
        Require(rule.valueNames.size() <= lumbrix_analysis::kValuesNamed &&
                    rule.deletes.size() <= lumbrix_analysis::kValuesNamed,
                "a rule lists at most its first few names and deletions");
        Require((rule.valueNamesUnlisted == 0 || rule.valueNames.size() == lumbrix_analysis::kValuesNamed) &&
                    (rule.deletesUnlisted == 0 || rule.deletes.size() == lumbrix_analysis::kValuesNamed),
                "a rule counts names and deletions only past a full list");
        Require(rule.valueNames.empty() || rule.type == lumbrix::DeleteValues, "only type 1 names values");
        Require(rule.checked || (rule.checkItem.empty() && rule.checkValue.empty()),
                "an unchecked rule has no check texts");
        for (const lumbrix_analysis::RuleSummary::Deletion& deletion : rule.deletes)
            Require(deletion.key.rfind(rule.actsOn, 0) == 0, "a rule deletes under the key it acts on");
    }
    return 0;
}
