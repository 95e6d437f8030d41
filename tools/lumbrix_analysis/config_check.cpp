#include "config_check.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "cleanup_bound.h"
#include "common/case_fold.h"
#include "config_limits.h"
#include "field_splitter.h"
#include "lumbrix_setup.h"
#include "progman_link.h"
#include "reg_cleaner.h"
#include "registry_redirection.h"
#include "startup_trace.h"

namespace lumbrix {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// An integer as the recording reader noted it; 0 for a read that never
// happened (a rule cut short by the read budget).
std::int32_t NotedInt(const std::string& text) {
    std::int64_t value = 0;
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 0x7fffffff; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<std::int32_t>(negative ? -value : value);
}

class Checker {
public:
    Checker(const ProfileText& checked, ConfigReport& into) : file(checked), report(into) {}

    void Add(int line, Severity severity, std::string text) {
        report.findings.push_back(Finding{line, severity, std::move(text)});
    }
    int LineOf(const std::string& section, const std::string& key) const {
        if (const ProfileKey* found = file.FindKey(section, key)) return found->line;
        if (const ProfileSection* found = file.FindSection(section)) return found->line;
        return 0;
    }
    // The value as written, before the platform's cut.
    std::string Uncut(const std::string& section, const std::string& key) const {
        const ProfileKey* found = file.FindKey(section, key);
        if (found == nullptr || !found->value) return std::string();
        return CopyProfileValue(*found->value, found->value->size() + 2, true);
    }
    void NoteCut(const std::string& section, const std::string& key, std::size_t bufferSize,
                 const char* what) {
        const std::string uncut = Uncut(section, key);
        if (uncut.size() > bufferSize - 1)
            Add(LineOf(section, key), Severity::Warning,
                std::string(what) + " is " + std::to_string(uncut.size()) +
                    " characters long and is cut to " + std::to_string(bufferSize - 1));
    }

    const ProfileText& file;
    ConfigReport& report;
};

std::string CommandProblem(const char* built, const std::string& arguments, const CodePage& codePage) {
    if (FindFirstOf(codePage, arguments, "[]") != std::string_view::npos)
        return "holds '[' or ']', which would end the command early";
    return std::string("would be ") + built + " characters long, more than the " +
           std::to_string(kCommandBufferSize - 1) + " a command can hold";
}

void CheckGroup(Checker& check, const StartupTrace& trace, const CodePage& codePage) {
    const ProfileText& text = check.file;
    std::string groupName;
    std::int32_t declared = 0;
    bool countRead = false;
    for (const auto& [key, value] : trace.groupReads) {
        if (key == kGroupNameKey) groupName = value;
        if (key == kItemCountKey) {
            declared = NotedInt(value);
            countRead = true;
        }
    }
    if (groupName == kNoValue || !countRead || declared == 0) return;
    check.NoteCut(kGroupSection, kGroupNameKey, kGroupNameSize, "FoldName");

    char command[kCommandBufferSize];
    const bool groupSent = FormatCreateGroup(command, groupName.c_str(), codePage);
    if (!groupSent) {
        const std::string length = std::to_string(groupName.size() + std::string("[CreateGroup(,1)]").size());
        check.Add(check.LineOf(kGroupSection, kGroupNameKey), Severity::Error,
                  "the CreateGroup command is not sent: the group name " +
                      CommandProblem(length.c_str(), groupName, codePage) +
                      "; no item command is sent either");
    }
    if (declared > kMaxItems) {
        check.Add(check.LineOf(kItemSection, kItemCountKey), Severity::Warning,
                  "NumOfFoldItem " + std::to_string(declared) + " counts as " + std::to_string(kMaxItems));
    }
    const std::int32_t count = std::min(declared, kMaxItems);
    std::int32_t index = 0;
    CFieldSplitter splitter(codePage);
    for (const auto& [key, value] : trace.groupReads) {
        if (key == kGroupNameKey || key == kItemCountKey || key == kDisplayFolderKey) continue;
        const ProfileKey* itemKey = text.FindKey(kItemSection, key);
        const int line = itemKey != nullptr ? itemKey->line : check.LineOf(kItemSection, kItemCountKey);
        if (value == kNoValue) {
            check.Add(line, Severity::Warning,
                      "the item list ends at item " + key +
                          " (missing or NULL): " + std::to_string(count - index) + " of the " +
                          std::to_string(count) + " items NumOfFoldItem declares are not made");
            for (std::int32_t later = index + 1; later < count; ++later) {
                if (const ProfileKey* found = text.FindKey(kItemSection, std::to_string(later)))
                    check.Add(
                        found->line, Severity::Warning,
                        "item " + std::to_string(later) + " is never read: the list ended at item " + key);
            }
            break;
        }
        check.NoteCut(kItemSection, key, kItemValueSize, ("item " + key).c_str());
        // The fields as the set-up splits them, with room to see a cut.
        std::string fields[2];
        for (int n = 0; n < 2; ++n) {
            std::vector<char> field(kItemValueSize + 1, '\0');
            splitter.GetField(value.c_str(), field.data(), field.size(), kItemSeparators, n + 1);
            fields[n] = field.data();
            if (fields[n].size() > kFieldSize - 1)
                check.Add(line, Severity::Warning,
                          std::string(n == 0 ? "the command line" : "the display name") + " of item " + key +
                              " is " + std::to_string(fields[n].size()) + " characters long and is cut to " +
                              std::to_string(kFieldSize - 1));
            fields[n].resize(std::min(fields[n].size(), kFieldSize - 1));
        }
        if (groupSent && !FormatAddItem(command, fields[0].c_str(), fields[1].c_str(), codePage)) {
            const std::string length =
                std::to_string(fields[0].size() + fields[1].size() + std::string("[AddItem(,)]").size());
            check.Add(line, Severity::Error,
                      "the AddItem command of item " + key + " is not sent: it " +
                          CommandProblem(length.c_str(), fields[0] + fields[1], codePage));
        }
        ++index;
    }
}

bool IsDeleteType(std::int32_t type) {
    return type == DeleteValues || type == DeleteSubKey || type == DeleteParentKey;
}

// `path` said from the parent key `base`: "" for the key itself, else the
// path below it.
std::optional<std::string> Below(const std::string& path, const std::string& base) {
    if (path == base) return std::string();
    if (path.size() > base.size() + 1 && path.compare(0, base.size() + 1, base + "\\") == 0)
        return path.substr(base.size() + 1);
    return std::nullopt;
}

// The values a rule's words name one by one, of those it deletes from one key.
constexpr std::size_t kValuesNamed = 10;

std::string DescribeRule(const RuleRun& rule) {
    std::string words = "under " + rule.start + ", ";
    if (rule.walked)
        words += "every subkey";
    else
        words += rule.parent.empty()
                     ? "the key itself"
                     : "the key " + Quoted(Below(rule.parent, rule.start).value_or(rule.parent));
    const std::string base =
        rule.walked ? rule.start + "\\" + kEachSubkey : (rule.parent.empty() ? rule.start : rule.parent);
    const char* self = rule.walked ? "the subkey" : "the key";
    if (rule.checked) {
        words += " whose ";
        words += rule.checkName.empty() ? std::string("unnamed value") : "value " + Quoted(rule.checkName);
        const auto below = Below(rule.checkKey, base);
        if (below && !below->empty()) words += " in its subkey " + Quoted(*below);
        const auto value = rule.reads.find(kCheckValueKey);
        words += " is exactly " + Quoted(value == rule.reads.end() ? std::string() : value->second);
    }
    words += ": ";
    if (rule.deletions.empty()) return words + "nothing is deleted";
    words += "delete ";
    // Values deleted one after another from one key: the first kValuesNamed
    // are named, the rest counted.
    std::size_t run = 0;
    for (std::size_t i = 0; i < rule.deletions.size(); ++i) {
        const RuleRun::Deletion& d = rule.deletions[i];
        const bool sameKey =
            i > 0 && d.value && rule.deletions[i - 1].value && rule.deletions[i - 1].key == d.key;
        run = sameKey ? run + 1 : 0;
        const std::string& key = rule.KeyOf(d);
        const auto below = Below(key, base);
        const std::string where = !below           ? key
                                  : below->empty() ? std::string()
                                                   : "its subkey " + Quoted(*below);
        if (run >= kValuesNamed) {
            std::size_t end = i;
            while (end < rule.deletions.size() && rule.deletions[end].value &&
                   rule.deletions[end].key == d.key)
                ++end;
            words += ", and " + std::to_string(end - i) + " more value" + (end - i == 1 ? "" : "s");
            if (!where.empty()) words += " of " + where;
            i = end - 1;
            continue;
        }
        if (i) words += ", ";
        if (d.value) {
            words += d.name.empty() ? std::string("the unnamed value") : "the value " + Quoted(d.name);
            if (!where.empty()) words += " of " + where;
        } else {
            words += where.empty() ? std::string(self) : where;
        }
    }
    return words;
}

// A rule that deletes keys the 32-bit view reaches elsewhere: the 32-bit
// Lumbrix on 64-bit Windows deletes there, where a 64-bit program does not
// look. Said once per rule, for the first such key it opens.
void NoteRedirection(Checker& check, const RuleRun& rule, std::size_t n) {
    const std::pair<const std::string*, const char*> opened[] = {
        {&rule.start, kStartKeyKey}, {&rule.parent, kCheckParentKeyKey}, {&rule.checkKey, kCheckSubKeyKey}};
    std::vector<std::pair<const std::string*, const char*>> keys;
    for (const auto& [key, setting] : opened)
        if (!key->empty()) keys.emplace_back(key, setting);
    // A rule deletes its values (up to 1,000) from one key: each key once.
    for (const std::string& key : rule.keys) keys.emplace_back(&key, kCheckSubKeyKey);
    for (const auto& [key, setting] : keys) {
        if (const auto redirected = RedirectedFor32Bit(*key)) {
            check.Add(check.LineOf(rule.section, setting), Severity::Warning,
                      "rule " + std::to_string(n) + " acts on " + *key +
                          ", which the 32-bit Lumbrix on 64-bit Windows reaches as " + *redirected +
                          " (the 32-bit registry view)");
            return;
        }
    }
}

// Rule sections the count (Del_RegNum as written; `runs` as it counts) never reaches.
void CheckUnreachedSections(Checker& check, std::int32_t count, std::int32_t runs) {
    const std::string prefix = std::string(kCleanupSection) + "_";
    for (const ProfileSection& section : check.file.Sections()) {
        if (section.name.size() <= prefix.size()) continue;
        const std::string number = section.name.substr(prefix.size());
        if (!common::EqualNoAsciiCase(std::string_view(section.name).substr(0, prefix.size()), prefix) ||
            number.empty() || number.size() > 9 ||
            !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        if (number.size() > 1 && number[0] == '0') {
            check.Add(section.line, Severity::Warning,
                      "section " + section.name + " is never read: rule numbers have no leading zeros");
        } else if (std::stoll(number) >= runs) {
            check.Add(section.line, Severity::Warning,
                      "rule " + number + " is never run: Del_RegNum is " + std::to_string(count));
        }
    }
}

// One finding, on the line of Del_RegNum, for the run of rules from `n` on
// whose sections are missing; the index of the last rule of that run.
std::size_t NoteMissingSections(Checker& check, const StartupTrace& trace, std::size_t n, int countLine) {
    std::size_t last = n;
    while (last + 1 < trace.rules.size() && check.file.FindSection(trace.rules[last + 1].section) == nullptr)
        ++last;
    const std::string which =
        last == n ? "rule " + std::to_string(n) + " has no section " + trace.rules[n].section
                  : "rules " + std::to_string(n) + " to " + std::to_string(last) + " have no sections";
    check.Add(countLine, Severity::Warning,
              which + ": each walks every subkey of HKEY_LOCAL_MACHINE and deletes nothing");
    return last;
}

// What a rule read of `key` (empty when it read nothing there).
std::string ReadOf(const RuleRun& rule, const char* key) {
    const auto it = rule.reads.find(key);
    return it == rule.reads.end() ? std::string() : it->second;
}

// The rule's texts: its root's name, texts the platform cuts, and the check's
// value and names that a rule without the check never uses.
void CheckRuleTexts(Checker& check, const RuleRun& rule, std::size_t n, int line, bool checked) {
    const std::string rootText = ReadOf(rule, kRootKeyKey);
    const int rootLine = check.LineOf(rule.section, kRootKeyKey);
    if (rootText != rule.rootName) {
        check.Add(rootLine != 0 ? rootLine : line, Severity::Warning,
                  "Del_RootKey " + Quoted(rootText) +
                      " is not a root key name (they are compared exactly, "
                      "upper case): rule " +
                      std::to_string(n) + " runs under HKEY_LOCAL_MACHINE");
    }
    for (const char* key : {kRootKeyKey, kStartKeyKey, kCheckParentKeyKey, kCheckSubKeyKey, kCheckItemKey})
        check.NoteCut(rule.section, key, kRuleTextBufferSize, key);
    const std::string uncutValue = check.Uncut(rule.section, kCheckValueKey);
    if (checked && uncutValue.size() > kRuleTextBufferSize - 1)
        check.Add(check.LineOf(rule.section, kCheckValueKey), Severity::Error,
                  "Del_CheckValue is " + std::to_string(uncutValue.size()) +
                      " characters long and is cut to " + std::to_string(kRuleTextBufferSize - 1) +
                      ": the check never matches the value meant");
    if (!checked) {
        for (const char* key : {kCheckItemKey, kCheckValueKey}) {
            if (const ProfileKey* found = check.file.FindKey(rule.section, key))
                check.Add(found->line, Severity::Warning,
                          std::string(key) + " is not used: rule " + std::to_string(n) +
                              " has Del_DoubleCheck 0 and deletes without a check");
        }
    }
}

// Why a rule whose paths open deletes nothing.
std::string WhyNothingDeleted(std::int32_t type, std::int32_t itemNum) {
    if (!IsDeleteType(type)) return "Del_Type " + std::to_string(type) + " is none of 1, 2, 3";
    if (type == DeleteValues)
        return "Del_Type 1 with Del_ItemNum " + std::to_string(itemNum) + " names no value";
    if (type == DeleteSubKey) return "Del_Type 2 with an empty Del_CheckSubKey";
    return "Del_Type 3 without a parent key would delete the start key, which is never done";
}

// The value names of a rule that deletes values: names missing one after
// another make one finding (on the line of Del_ItemNum), since their number
// comes from the count, not the file.
void CheckValueNames(Checker& check, const RuleRun& rule, std::size_t n, std::int32_t itemNum) {
    const int itemNumLine = check.LineOf(rule.section, kItemNumKey);
    const auto itemKey = [](std::int32_t k) {
        std::string key = kItemKeyFormat;
        return key.replace(key.find("%d"), 2, std::to_string(k));
    };
    const auto missing = [&](std::int32_t first, std::int32_t last) {
        const std::string which =
            first == last ? itemKey(first) + " is" : itemKey(first) + " to " + itemKey(last) + " are";
        check.Add(itemNumLine, Severity::Warning,
                  which + " missing or empty: rule " + std::to_string(n) +
                      " deletes the unnamed (default) value there");
    };
    const std::int32_t items = std::min(itemNum, kMaxValuesPerRule);
    std::int32_t firstMissing = -1;
    for (std::int32_t k = 0; k < items; ++k) {
        const std::string key = itemKey(k);
        const ProfileKey* found = check.file.FindKey(rule.section, key);
        if (found == nullptr) {
            if (firstMissing < 0) firstMissing = k;
            continue;
        }
        if (firstMissing >= 0) missing(firstMissing, k - 1);
        firstMissing = -1;
        check.NoteCut(rule.section, key, kRuleTextBufferSize, key.c_str());
        if (check.Uncut(rule.section, key).empty())
            check.Add(found->line, Severity::Warning,
                      key + " is missing or empty: rule " + std::to_string(n) +
                          " deletes the unnamed (default) value there");
    }
    if (firstMissing >= 0) missing(firstMissing, items - 1);
}

// One rule whose section exists, on the section's line.
void CheckRule(Checker& check, const RuleRun& rule, std::size_t n, int line) {
    const std::int32_t type = NotedInt(ReadOf(rule, kTypeKey));
    const std::int32_t itemNum = NotedInt(ReadOf(rule, kItemNumKey));
    const bool checked = NotedInt(ReadOf(rule, kDoubleCheckKey)) != 0;
    CheckRuleTexts(check, rule, n, line, checked);
    if (itemNum > kMaxValuesPerRule)
        check.Add(
            check.LineOf(rule.section, kItemNumKey), Severity::Warning,
            "Del_ItemNum " + std::to_string(itemNum) + " counts as " + std::to_string(kMaxValuesPerRule));
    for (const std::string& path : rule.failedOpens)
        check.Add(line, Severity::Error,
                  "rule " + std::to_string(n) + " can never apply: the key path " + Quoted(path) +
                      " starts with a backslash and never opens");
    if (!rule.failedOpens.empty()) return;
    if (rule.deletions.empty()) {
        const int typeLine = check.LineOf(rule.section, kTypeKey);
        check.Add(typeLine != 0 ? typeLine : line, Severity::Warning,
                  "rule " + std::to_string(n) + " deletes nothing: " + WhyNothingDeleted(type, itemNum));
    } else {
        NoteRedirection(check, rule, n);
    }
    if (type == DeleteValues) CheckValueNames(check, rule, n, itemNum);
    check.report.rules.push_back("rule " + std::to_string(n) + " (line " + std::to_string(line) +
                                 "): " + DescribeRule(rule));
}

// A count with its thousands grouped, as the findings say them.
std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// The most calls the clean-up can make, and a warning when they can reach
// Lumbrix's bound: from the fixed calls alone, or over keys no larger than
// kLargestWalkedKey.
void CheckWork(Checker& check, const StartupTrace& trace) {
    CleanupWork& work = check.report.work;
    work.counted = true;
    work.fixedCalls = trace.countReads;
    for (const RuleRun& rule : trace.rules) {
        work.fixedCalls += rule.calls - rule.callsPerSubkey;
        work.callsPerSubkey += rule.callsPerSubkey;
        if (rule.walked) ++work.walkingRules;
    }
    const std::uint64_t bound = kMaxCleanupCalls;
    const int line = check.LineOf(kCleanupSection, kRuleCountKey);
    if (work.fixedCalls >= bound) {
        work.subkeysToBound = 0;
        check.Add(line, Severity::Warning,
                  "the clean-up can make " + Grouped(work.fixedCalls) +
                      " calls (reads of the file, registry calls) before any walked subkey: Lumbrix stops "
                      "deleting at its bound of " +
                      Grouped(bound) + " calls, so the later rules may not run");
        return;
    }
    if (work.callsPerSubkey == 0) return;
    const std::uint64_t subkeys = (bound - work.fixedCalls + work.callsPerSubkey - 1) / work.callsPerSubkey;
    work.subkeysToBound = subkeys;
    if (subkeys <= kLargestWalkedKey)
        check.Add(line, Severity::Warning,
                  "the clean-up reaches Lumbrix's bound of " + Grouped(bound) +
                      " calls (reads of the file, registry calls) when the keys walked hold " +
                      Grouped(subkeys) + " subkeys each (" + std::to_string(work.walkingRules) +
                      " walking rule" + (work.walkingRules == 1 ? "" : "s") + ", " +
                      Grouped(work.callsPerSubkey) + " calls a subkey): Lumbrix then stops deleting");
}

void CheckRules(Checker& check, const StartupTrace& trace) {
    const std::int32_t count = check.file.GetInt(kCleanupSection, kRuleCountKey, 0);
    const int countLine = check.LineOf(kCleanupSection, kRuleCountKey);
    if (count > kMaxRules)
        check.Add(countLine, Severity::Warning,
                  "Del_RegNum " + std::to_string(count) + " counts as " + std::to_string(kMaxRules));
    CheckUnreachedSections(check, count, std::clamp(count, 0, kMaxRules));
    for (std::size_t n = 0; n < trace.rules.size(); ++n) {
        const ProfileSection* section = check.file.FindSection(trace.rules[n].section);
        if (section == nullptr) {
            n = NoteMissingSections(check, trace, n, countLine);
        } else {
            CheckRule(check, trace.rules[n], n, section->line);
        }
    }
}

}  // namespace

ConfigReport CheckConfig(const ProfileText& text, ProfileReader& reader, const std::string& path,
                         const CodePage& codePage, WorkBudget& budget) {
    ConfigReport report;
    Checker check(text, report);
    if (text.Encoding() == ProfileEncoding::Utf16)
        check.Add(1, Severity::Error,
                  "the file is UTF-16: Lumbrix reads ANSI text; save it in the ANSI code page");
    if (text.Encoding() == ProfileEncoding::Utf8Bom)
        check.Add(
            1, Severity::Warning,
            "the file starts with a UTF-8 byte-order mark: Wine converts its text, Windows may read the mark "
            "as part of the first line; save it in the ANSI code page");

    const StartupTrace trace = TraceStartup(reader, path, codePage, budget);
    report.commands = trace.commands;
    report.closesWindow = trace.closesWindow;
    report.windowTitle = trace.windowTitle;
    try {
        if (trace.budgetExceeded) throw WorkBudgetExceeded();
        CheckGroup(check, trace, codePage);
        CheckRules(check, trace);
        CheckWork(check, trace);
    } catch (const WorkBudgetExceeded&) {
        check.Add(0, Severity::Error,
                  "checking the file takes more than " + std::to_string(budget.Limit()) +
                      " steps (reads of the file, entries compared by look-ups in it): not checked further");
    }
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}

int ExitStatusOf(const ConfigReport& report) {
    int status = 0;
    for (const Finding& finding : report.findings)
        status = std::max(status, finding.severity == Severity::Error ? 2 : 1);
    return status;
}

namespace {

// The ports of the clean-up, each call spending a step of the budget.
class BudgetedProfile : public ProfileReader {
public:
    BudgetedProfile(ProfileReader& inner, WorkBudget& budget) : m_inner(inner), m_budget(budget) {}
    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        m_budget.Spend();
        return m_inner.GetString(file, section, key, defaultText, bufferSize);
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        m_budget.Spend();
        return m_inner.GetInt(file, section, key, defaultValue);
    }
    std::uint64_t FileBytes(const std::string& file) override { return m_inner.FileBytes(file); }

private:
    ProfileReader& m_inner;
    WorkBudget& m_budget;
};

class BudgetedRegistry : public Registry {
public:
    BudgetedRegistry(Registry& inner, WorkBudget& budget) : m_inner(inner), m_budget(budget) {}
    // Naming a root calls nothing of the platform: it costs nothing.
    RegKey Root(RegistryRoot root) override { return m_inner.Root(root); }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        m_budget.Spend();
        return m_inner.OpenKey(key, path, result);
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        m_budget.Spend();
        return m_inner.EnumKey(key, index, name);
    }
    bool QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        m_budget.Spend();
        return m_inner.QueryValue(key, name, buffer, size);
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        m_budget.Spend();
        return m_inner.DeleteValue(key, name);
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        m_budget.Spend();
        return m_inner.DeleteKey(key, path);
    }
    // Closing costs nothing and never throws: an unwinding ScopedKey closes
    // its key after the budget has run out.
    void CloseKey(RegKey key) override { m_inner.CloseKey(key); }

private:
    Registry& m_inner;
    WorkBudget& m_budget;
};

}  // namespace

CleanupRun RunCleanup(ProfileReader& reader, const std::string& path, Registry& registry,
                      WorkBudget& budget) {
    BudgetedProfile profile(reader, budget);
    BudgetedRegistry budgeted(registry, budget);
    CRegCleaner cleaner(budgeted, profile);
    CleanupRun run;
    try {
        cleaner.CleanRegistry(path);
    } catch (const WorkBudgetExceeded&) {
        run.completed = false;
    }
    run.calls = cleaner.Bound().Made();
    run.boundReached = cleaner.Bound().Reached();
    run.lastSection = cleaner.CurrentRule().strSection;
    return run;
}

Finding BoundReachedFinding(const CleanupRun& run, const ProfileText& text) {
    const ProfileSection* section = text.FindSection(run.lastSection);
    return Finding{section != nullptr ? section->line : 0, Severity::Warning,
                   "on this registry the clean-up reaches Lumbrix's bound of " + Grouped(kMaxCleanupCalls) +
                       " calls (reads of the file, registry calls) in " + run.lastSection +
                       ": Lumbrix stops deleting there; the deletions listed are the ones it makes before"};
}

Finding DryRunStoppedFinding(const WorkBudget& budget) {
    return Finding{0, Severity::Error,
                   "the dry run takes more than " + Grouped(budget.Limit()) +
                       " steps (reads of the file, registry calls, its own questions of the registry): "
                       "stopped there, so the list of deletions "
                       "is incomplete"};
}

}  // namespace lumbrix
