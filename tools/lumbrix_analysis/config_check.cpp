#include "config_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "lumbrix/core/cleanup_bound.h"
#include "common/case_fold.h"
#include "lumbrix/core/config_limits.h"
#include "entry_check.h"
#include "lumbrix/core/field_splitter.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "lumbrix/core/progman_link.h"
#include "lumbrix/core/reg_cleaner.h"
#include "registry_redirection.h"
#include "startup_trace.h"

namespace lumbrix_analysis {

// The analysis is written in Lumbrix's own terms: its ports, limits and names.
using namespace lumbrix;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class Checker {
public:
    Checker(const ProfileText& checked, ConfigReport& into) : file(checked), report(into) {}

    void Add(int line, Severity severity, const char* code, std::string text) {
        findings.Add(line, severity, code, std::move(text));
    }
    // A text read that its buffer cut, on the read's own line.
    void NoteCut(const ProfileRead& read, const char* what) {
        const TextRead* text = read.Text();
        if (text == nullptr || !read.uncut || read.uncut->size() <= text->bufferSize - 1) return;
        Add(read.Line(), Severity::Warning, codes::kValueCut,
            std::string(what) + " is " + std::to_string(read.uncut->size()) +
                " characters long and is cut to " + std::to_string(text->bufferSize - 1));
    }

    const ProfileText& file;
    ConfigReport& report;
    FindingList findings;
};

// The line of the read of `key` among a section's `reads`: the key's, else
// its section's; 0 for no such read.
int LineOf(const std::vector<ProfileRead>& reads, std::string_view section, std::string_view key) {
    const ProfileRead* read = FindRead(reads, section, key);
    return read != nullptr ? read->Line() : 0;
}

// Whether the file gives the key that `reads` hold the read of.
bool Written(const std::vector<ProfileRead>& reads, std::string_view section, std::string_view key) {
    const ProfileRead* read = FindRead(reads, section, key);
    return read != nullptr && read->keyLine != 0;
}

std::string CommandProblem(const char* built, const std::string& arguments, const CodePage& codePage) {
    if (FindFirstOf(codePage, arguments, "[]") != std::string_view::npos)
        return "holds '[' or ']', which would end the command early";
    return std::string("would be ") + built + " characters long, more than the " +
           std::to_string(kCommandBufferSize - 1) + " a command can hold";
}

// Where the program of an item has arguments after it, or "": the shell makes
// an item of a program alone (a full path or a name on the search path).
std::string ArgumentsOf(std::string_view program) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!program.empty() && blank(program.front())) program.remove_prefix(1);
    while (!program.empty() && blank(program.back())) program.remove_suffix(1);
    std::size_t end = std::string_view::npos;
    if (!program.empty() && program.front() == '"') {
        end = program.find('"', 1);
        end = end == std::string_view::npos ? program.size() : end + 1;
    } else {
        // After a program's extension, or else at a blank before a switch.
        const std::string folded = common::AsciiFoldedName(program);
        for (const char* extension : {".exe", ".com", ".bat", ".cmd"}) {
            for (std::size_t at = folded.find(extension); at != std::string::npos;
                 at = folded.find(extension, at + 1)) {
                const std::size_t after = at + 4;
                if (after < folded.size() && blank(folded[after])) {
                    end = std::min(end, after);
                    break;
                }
            }
        }
        // A switch: a blank, '/' or '-', then a letter, a digit or '?' ("Acme - Tools" is a name).
        for (std::size_t at = 0; at + 2 < folded.size(); ++at) {
            const char after = folded[at + 2];
            if (blank(folded[at]) && (folded[at + 1] == '/' || folded[at + 1] == '-') &&
                ((after >= 'a' && after <= 'z') || (after >= '0' && after <= '9') || after == '?')) {
                end = std::min(end, at);
                break;
            }
        }
    }
    if (end == std::string_view::npos || end >= program.size()) return std::string();
    std::string_view rest = program.substr(end);
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    return std::string(rest);
}

// The two fields of an item as the shell will take them: a program with
// arguments, and a value split at a comma of its path or name.
void CheckItemFields(Checker& check, const std::string& key, int line, const std::string& value,
                     const std::string (&fields)[2], const CodePage& codePage) {
    // Split by characters, as the set-up splits it.
    std::size_t separators = 0;
    for (std::string_view rest = value;;) {
        const std::size_t at = FindFirstOf(codePage, rest, ",");
        if (at == std::string_view::npos) break;
        ++separators;
        rest.remove_prefix(at + 1);
    }
    if (separators >= 2) {
        const std::size_t second = fields[0].size() + 1 + fields[1].size();
        check.Add(line, Severity::Error, codes::kItemComma,
                  "item " + key + " holds " + std::to_string(separators) +
                      " commas: Lumbrix splits it at the first two, so the shell gets [AddItem(" + fields[0] +
                      "," + fields[1] + ")] and " + Quoted(value.substr(std::min(second, value.size()))) +
                      " is dropped; no comma can stand in the program's path or in the name");
    }
    const std::string arguments = ArgumentsOf(fields[0]);
    if (!arguments.empty())
        check.Add(line, Severity::Error, codes::kItemArguments,
                  "the program of item " + key + " has arguments (" + Quoted(arguments) +
                      "): the shell makes no item of a command line with arguments, and refuses the AddItem");
    // Lumbrix sends the fields as they stand; the shell ends an argument
    // that does not start with a quote at '(' or ')', and refuses the rest.
    for (int n = 0; n < 2; ++n) {
        std::string_view field = fields[n];
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        const std::size_t at = field.empty() || field.front() == '"' ? std::string_view::npos
                                                                     : FindFirstOf(codePage, field, "()");
        if (at == std::string_view::npos) continue;
        std::string_view cut = field.substr(0, at);
        while (!cut.empty() && cut.back() == ' ') cut.remove_suffix(1);
        check.Add(line, Severity::Error, codes::kItemParenthesis,
                  std::string(n == 0 ? "the program" : "the display name") + " of item " + key + " holds '" +
                      field[at] + "' outside quotes: the shell ends an unquoted argument there, at " +
                      Quoted(std::string(cut)) + ", and refuses the AddItem; put the " +
                      (n == 0 ? "path" : "name") + " in double quotes");
    }
}

void CheckGroup(Checker& check, const StartupTrace& trace, const CodePage& codePage) {
    const ProfileText& text = check.file;
    // The set-up reads the count only when the file names a group.
    const ProfileRead* nameRead = FindRead(trace.reads, kGroupSection, kGroupNameKey);
    const ProfileRead* countRead = FindRead(trace.reads, kItemSection, kItemCountKey);
    const TextRead* name = nameRead != nullptr ? nameRead->Text() : nullptr;
    const std::int32_t* declared = countRead != nullptr ? countRead->Integer() : nullptr;
    if (name == nullptr || declared == nullptr || *declared == 0) return;
    const std::string& groupName = name->text;
    check.NoteCut(*nameRead, "FoldName");

    char command[kCommandBufferSize];
    const bool groupSent = FormatCreateGroup(command, groupName.c_str(), codePage);
    if (!groupSent) {
        const std::string length = std::to_string(groupName.size() + std::string("[CreateGroup(,1)]").size());
        check.Add(nameRead->Line(), Severity::Error, codes::kGroupNotSent,
                  "the CreateGroup command is not sent: the group name " +
                      CommandProblem(length.c_str(), groupName, codePage) +
                      "; no item command is sent either");
    }
    if (*declared > kMaxItems) {
        check.Add(countRead->Line(), Severity::Warning, codes::kCountOverLimit,
                  "NumOfFoldItem " + std::to_string(*declared) + " counts as " + std::to_string(kMaxItems));
    }
    const std::int32_t count = std::min(*declared, kMaxItems);
    std::int32_t index = 0;
    CFieldSplitter splitter(codePage);
    for (const ProfileRead& read : trace.reads) {
        const TextRead* item = read.Text();
        if (item == nullptr || read.section != kItemSection || read.key != GroupItemKeyName(index)) continue;
        const std::string& key = read.key;
        const std::string& value = item->text;
        // A missing item is said on the line of the count that asks for it.
        const int line = read.keyLine != 0 ? read.keyLine : countRead->Line();
        if (value == kNoValue) {
            check.Add(line, Severity::Warning, codes::kItemListEnds,
                      "the item list ends at item " + key +
                          " (missing or NULL): " + std::to_string(count - index) + " of the " +
                          std::to_string(count) + " items NumOfFoldItem declares are not made");
            for (std::int32_t later = index + 1; later < count; ++later) {
                if (const ProfileKey* found = text.FindKey(kItemSection, GroupItemKeyName(later)))
                    check.Add(
                        found->line, Severity::Warning, codes::kItemNeverRead,
                        "item " + std::to_string(later) + " is never read: the list ended at item " + key);
            }
            break;
        }
        check.NoteCut(read, ("item " + key).c_str());
        // The fields as the set-up splits them, with room to see a cut.
        std::string fields[2];
        for (int n = 0; n < 2; ++n) {
            std::vector<char> field(item->bufferSize + 1, '\0');
            splitter.GetField(value.c_str(), field.data(), field.size(), kItemSeparators, n + 1);
            fields[n] = field.data();
            if (fields[n].size() > kFieldSize - 1)
                check.Add(line, Severity::Warning, codes::kFieldCut,
                          std::string(n == 0 ? "the command line" : "the display name") + " of item " + key +
                              " is " + std::to_string(fields[n].size()) + " characters long and is cut to " +
                              std::to_string(kFieldSize - 1));
            fields[n].resize(std::min(fields[n].size(), kFieldSize - 1));
        }
        CheckItemFields(check, key, line, value, fields, codePage);
        if (groupSent && !FormatAddItem(command, fields[0].c_str(), fields[1].c_str(), codePage)) {
            const std::string length =
                std::to_string(fields[0].size() + fields[1].size() + std::string("[AddItem(,)]").size());
            check.Add(line, Severity::Error, codes::kItemNotSent,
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

// A rule's keys as full paths over the symbolic registry, from the rule as
// the engine loaded it (the root as the engine maps Del_RootKey).
struct RuleKeys {
    std::string start;
    std::string parent;    // the named parent key; empty for the start key itself, or a walk
    std::string base;      // what the rule acts on: each walked subkey, the parent or the start key
    std::string checkKey;  // the key the check's value is read from; empty when no check ran
};

std::string Joined(const std::string& path, const std::string& below) {
    return below.empty() ? path : path + "\\" + below;
}

RuleKeys KeysOf(const RuleRun& run) {
    const CleanupRule& rule = run.rule;
    RuleKeys keys;
    keys.start =
        Joined(common::RegistryRootName(CRegCleaner::RootKeyFromName(rule.strRootKey)), rule.strStartKey);
    if (!rule.strCheckParentKey.empty()) keys.parent = Joined(keys.start, rule.strCheckParentKey);
    keys.base = run.walked ? Joined(keys.start, kEachSubkey) : keys.parent.empty() ? keys.start : keys.parent;
    if (run.checked) keys.checkKey = Joined(keys.base, rule.strCheckSubKey);
    return keys;
}

std::string DescribeRule(const RuleRun& run) {
    const CleanupRule& rule = run.rule;
    const RuleKeys keys = KeysOf(run);
    std::string words = "under " + keys.start + ", ";
    if (run.walked)
        words += "every subkey";
    else
        words +=
            rule.strCheckParentKey.empty() ? "the key itself" : "the key " + Quoted(rule.strCheckParentKey);
    const char* self = run.walked ? "the subkey" : "the key";
    if (run.checked) {
        words += " whose ";
        words +=
            rule.strCheckItem.empty() ? std::string("unnamed value") : "value " + Quoted(rule.strCheckItem);
        if (!rule.strCheckSubKey.empty()) words += " in its subkey " + Quoted(rule.strCheckSubKey);
        words += " is exactly " + Quoted(rule.strCheckValue);
    }
    words += ": ";
    if (run.deletions.empty()) return words + "nothing is deleted";
    words += "delete ";
    // Values deleted one after another from one key: the first kValuesNamed
    // are named, the rest counted.
    std::size_t named = 0;
    for (std::size_t i = 0; i < run.deletions.size(); ++i) {
        const RuleRun::Deletion& d = run.deletions[i];
        const bool sameKey =
            i > 0 && d.value && run.deletions[i - 1].value && run.deletions[i - 1].key == d.key;
        named = sameKey ? named + 1 : 0;
        const std::string& key = run.KeyOf(d);
        const auto below = Below(key, keys.base);
        const std::string where = !below           ? key
                                  : below->empty() ? std::string()
                                                   : "its subkey " + Quoted(*below);
        if (named >= kValuesNamed) {
            std::size_t end = i;
            while (end < run.deletions.size() && run.deletions[end].value && run.deletions[end].key == d.key)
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

RuleSummary SummaryOf(const RuleRun& run, std::size_t n, int line) {
    const CleanupRule& rule = run.rule;
    const RuleKeys keys = KeysOf(run);
    RuleSummary summary;
    summary.number = n;
    summary.line = line;
    summary.section = rule.strSection;
    summary.type = rule.nType;
    summary.rootKey = common::RegistryRootName(CRegCleaner::RootKeyFromName(rule.strRootKey));
    summary.rootKeyWritten = rule.strRootKey;
    summary.startKey = rule.strStartKey;
    summary.keyPath = keys.start;
    summary.parentKey = rule.strCheckParentKey;
    summary.checkSubKey = rule.strCheckSubKey;
    summary.walks = run.walked;
    summary.checked = run.checked;
    if (run.checked) {
        summary.checkItem = rule.strCheckItem;
        summary.checkValue = rule.strCheckValue;
    }
    summary.actsOn = keys.base;
    for (const RuleRun::Deletion& d : run.deletions) {
        if (summary.deletes.size() < kValuesNamed)
            summary.deletes.push_back(RuleSummary::Deletion{d.value, run.KeyOf(d), d.name});
        else
            ++summary.deletesUnlisted;
        if (rule.nType != DeleteValues || !d.value) continue;
        if (summary.valueNames.size() < kValuesNamed)
            summary.valueNames.push_back(d.name);
        else
            ++summary.valueNamesUnlisted;
    }
    summary.text = "rule " + std::to_string(n) + " (line " + std::to_string(line) + "): " + DescribeRule(run);
    return summary;
}

// A rule that deletes keys the 32-bit view reaches elsewhere: the 32-bit
// Lumbrix on 64-bit Windows deletes there, where a 64-bit program does not
// look. Said once per rule, for the first such key it opens.
void NoteRedirection(Checker& check, const RuleRun& run, std::size_t n) {
    const RuleKeys opened = KeysOf(run);
    const std::pair<const std::string*, const char*> named[] = {{&opened.start, kStartKeyKey},
                                                                {&opened.parent, kCheckParentKeyKey},
                                                                {&opened.checkKey, kCheckSubKeyKey}};
    std::vector<std::pair<const std::string*, const char*>> keys;
    for (const auto& [key, setting] : named)
        if (!key->empty()) keys.emplace_back(key, setting);
    // A rule deletes its values (up to 1,000) from one key: each key once.
    for (const std::string& key : run.keys) keys.emplace_back(&key, kCheckSubKeyKey);
    for (const auto& [key, setting] : keys) {
        if (const auto redirected = RedirectedFor32Bit(*key)) {
            check.Add(LineOf(run.reads, run.rule.strSection, setting), Severity::Warning,
                      codes::kRedirected32Bit,
                      "rule " + std::to_string(n) + " acts on " + *key +
                          ", which the 32-bit Lumbrix on 64-bit Windows reaches as " + *redirected +
                          " (the 32-bit registry view)");
            return;
        }
    }
}

// Rule sections the count (Del_RegNum as written; `runs` as it counts) never
// reaches: those the engine would ask for by a rule number at or past the
// count, and those it never asks for, their number having leading zeros.
void CheckUnreachedSections(Checker& check, std::int32_t count, std::int32_t runs) {
    constexpr std::size_t kMostDigits = 9;
    for (const ProfileSection& section : check.file.Sections()) {
        const std::string& name = section.name;
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;  // 0 when all are digits
        if (digits == name.size() || name.size() - digits > kMostDigits) continue;
        // The number without its leading zeros (one 0 for all zeros).
        const std::size_t significant = std::min(name.find_first_not_of('0', digits), name.size() - 1);
        const std::int32_t number = std::stoi(name.substr(significant));
        if (!common::EqualNoAsciiCase(name.substr(0, digits) + name.substr(significant),
                                      RuleSectionName(number)))
            continue;
        if (significant > digits) {
            check.Add(section.line, Severity::Warning, codes::kRuleLeadingZeros,
                      "section " + name + " is never read: rule numbers have no leading zeros");
        } else if (number >= runs) {
            check.Add(
                section.line, Severity::Warning, codes::kRuleNeverRun,
                "rule " + std::to_string(number) + " is never run: Del_RegNum is " + std::to_string(count));
        }
    }
}

// The line of a rule's section, as its reads found it; 0 when the file has none.
int SectionLine(const RuleRun& run) { return run.reads.empty() ? 0 : run.reads.front().sectionLine; }

// One finding, on the line of Del_RegNum, for the run of rules from `n` on
// whose sections are missing; the index of the last rule of that run.
std::size_t NoteMissingSections(Checker& check, const StartupTrace& trace, std::size_t n, int countLine) {
    const auto missing = [&](std::size_t k) { return SectionLine(trace.rules[k]) == 0; };
    std::size_t last = n;
    while (last + 1 < trace.rules.size() && missing(last + 1)) ++last;
    const std::string which =
        last == n ? "rule " + std::to_string(n) + " has no section " + trace.rules[n].rule.strSection
                  : "rules " + std::to_string(n) + " to " + std::to_string(last) + " have no sections";
    check.Add(countLine, Severity::Warning, codes::kRuleWithoutSection,
              which + ": each walks every subkey of HKEY_LOCAL_MACHINE and deletes nothing");
    return last;
}

// The rule's texts: its root's name, texts the platform cuts, and the check's
// value and names that a rule without the check never uses.
void CheckRuleTexts(Checker& check, const RuleRun& run, std::size_t n, int line) {
    const CleanupRule& rule = run.rule;
    const bool checked = rule.nDoubleCheck != 0;
    const std::string rootName = common::RegistryRootName(CRegCleaner::RootKeyFromName(rule.strRootKey));
    const ProfileRead* rootRead = FindRead(run.reads, rule.strSection, kRootKeyKey);
    const int rootLine = rootRead != nullptr ? rootRead->keyLine : 0;
    if (rule.strRootKey != rootName) {
        // A rule that deletes is moved to the machine's part of the registry.
        const bool deletes = !run.deletions.empty();
        check.Add(rootLine != 0 ? rootLine : line, deletes ? Severity::Error : Severity::Warning,
                  codes::kRootNotExact,
                  "Del_RootKey " + Quoted(rule.strRootKey) +
                      " is not a root key name (they are compared exactly, "
                      "upper case): rule " +
                      std::to_string(n) + " runs under HKEY_LOCAL_MACHINE" +
                      (deletes ? " and deletes there" : ""));
    }
    // The texts the rule was loaded from, each as its buffer cuts it.
    for (const ProfileRead& read : run.reads) {
        const TextRead* text = read.Text();
        if (text == nullptr) continue;
        if (read.key != kCheckValueKey) {
            check.NoteCut(read, read.key.c_str());
            continue;
        }
        if (checked && read.uncut && read.uncut->size() > text->bufferSize - 1)
            check.Add(read.Line(), Severity::Error, codes::kCheckValueCut,
                      "Del_CheckValue is " + std::to_string(read.uncut->size()) +
                          " characters long and is cut to " + std::to_string(text->bufferSize - 1) +
                          ": the check never matches the value meant");
    }
    if (!checked) {
        for (const char* key : {kCheckItemKey, kCheckValueKey}) {
            const ProfileRead* read = FindRead(run.reads, rule.strSection, key);
            if (read != nullptr && read->keyLine != 0)
                check.Add(read->keyLine, Severity::Warning, codes::kCheckUnused,
                          std::string(key) + " is not used: rule " + std::to_string(n) +
                              " has Del_DoubleCheck 0 and deletes without a check");
        }
    }
}

// Why a rule whose paths open deletes nothing.
std::string WhyNothingDeleted(const CleanupRule& rule) {
    if (!IsDeleteType(rule.nType)) return "Del_Type " + std::to_string(rule.nType) + " is none of 1, 2, 3";
    if (rule.nType == DeleteValues)
        return "Del_Type 1 with Del_ItemNum " + std::to_string(rule.nItemNum) + " names no value";
    if (rule.nType == DeleteSubKey) return "Del_Type 2 with an empty Del_CheckSubKey";
    return "Del_Type 3 without a parent key would delete the start key, which is never done";
}

// The value names of a rule that deletes values: names missing one after
// another make one finding (on the line of Del_ItemNum), since their number
// comes from the count, not the file.
void CheckValueNames(Checker& check, const RuleRun& run, std::size_t n) {
    const CleanupRule& rule = run.rule;
    const int itemNumLine = LineOf(run.reads, rule.strSection, kItemNumKey);
    const auto missing = [&](std::int32_t first, std::int32_t last) {
        const std::string which = first == last ? ItemKeyName(first) + " is"
                                                : ItemKeyName(first) + " to " + ItemKeyName(last) + " are";
        check.Add(itemNumLine, Severity::Warning, codes::kUnnamedValue,
                  which + " missing or empty: rule " + std::to_string(n) +
                      " deletes the unnamed (default) value there");
    };
    std::int32_t firstMissing = -1;
    for (std::int32_t k = 0; k < rule.nItemNum; ++k) {
        const std::string key = ItemKeyName(k);
        const ProfileKey* found = check.file.FindKey(rule.strSection, key);
        if (found == nullptr) {
            if (firstMissing < 0) firstMissing = k;
            continue;
        }
        if (firstMissing >= 0) missing(firstMissing, k - 1);
        firstMissing = -1;
        // The names are read when an action runs, as often as it runs, not
        // with the rule: looked up here, once each.
        const std::string uncut =
            found->value ? CopyProfileValue(*found->value, found->value->size() + 2, true) : std::string();
        if (uncut.size() > kRuleTextBufferSize - 1)
            check.Add(found->line, Severity::Warning, codes::kValueCut,
                      key + " is " + std::to_string(uncut.size()) + " characters long and is cut to " +
                          std::to_string(kRuleTextBufferSize - 1));
        if (uncut.empty())
            check.Add(found->line, Severity::Warning, codes::kUnnamedValue,
                      key + " is missing or empty: rule " + std::to_string(n) +
                          " deletes the unnamed (default) value there");
    }
    if (firstMissing >= 0) missing(firstMissing, rule.nItemNum - 1);
}

// A walk whose check compares the unnamed value with the empty text: every
// subkey whose unnamed value is an empty text passes (Lumbrix under Wine
// deletes those, and keeps a subkey without an unnamed value). With neither
// key written, two lines left out, it is an error; written empty, it is meant.
void NoteWalkWithoutCheck(Checker& check, const RuleRun& run, std::size_t n, int line) {
    const CleanupRule& rule = run.rule;
    if (!run.walked || !run.checked || !rule.strCheckItem.empty() || !rule.strCheckValue.empty()) return;
    const bool written = Written(run.reads, rule.strSection, kCheckItemKey) ||
                         Written(run.reads, rule.strSection, kCheckValueKey);
    check.Add(line, written ? Severity::Warning : Severity::Error, codes::kWalkWithoutCheck,
              "rule " + std::to_string(n) + " walks every subkey of " + KeysOf(run).start +
                  (written ? " with an empty Del_CheckItem and Del_CheckValue"
                           : " without Del_CheckItem or Del_CheckValue") +
                  ": it acts on each subkey whose unnamed value is an empty text");
}

// One rule whose section exists, on the section's line.
void CheckRule(Checker& check, const RuleRun& run, std::size_t n, int line) {
    const CleanupRule& rule = run.rule;
    CheckRuleTexts(check, run, n, line);
    // The count as written; the rule holds it as the engine takes it.
    const ProfileRead* itemNumRead = FindRead(run.reads, rule.strSection, kItemNumKey);
    const std::int32_t* itemNum = itemNumRead != nullptr ? itemNumRead->Integer() : nullptr;
    if (itemNum != nullptr && *itemNum > kMaxValuesPerRule)
        check.Add(
            itemNumRead->Line(), Severity::Warning, codes::kCountOverLimit,
            "Del_ItemNum " + std::to_string(*itemNum) + " counts as " + std::to_string(kMaxValuesPerRule));
    for (const std::string& path : run.failedOpens)
        check.Add(line, Severity::Error, codes::kPathNeverOpens,
                  "rule " + std::to_string(n) + " can never apply: the key path " + Quoted(path) +
                      " starts with a backslash and never opens");
    if (!run.failedOpens.empty()) return;
    if (run.deletions.empty()) {
        const ProfileRead* typeRead = FindRead(run.reads, rule.strSection, kTypeKey);
        check.Add(typeRead != nullptr && typeRead->keyLine != 0 ? typeRead->keyLine : line, Severity::Warning,
                  codes::kDeletesNothing,
                  "rule " + std::to_string(n) + " deletes nothing: " + WhyNothingDeleted(rule));
    } else {
        NoteRedirection(check, run, n);
        NoteWalkWithoutCheck(check, run, n, line);
    }
    if (rule.nType == DeleteValues) CheckValueNames(check, run, n);
    if (check.report.rules.size() < kListedRules)
        check.report.rules.push_back(SummaryOf(run, n, line));
    else
        ++check.report.unlistedRules;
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
    const int line = LineOf(trace.reads, kCleanupSection, kRuleCountKey);
    if (work.fixedCalls >= bound) {
        work.subkeysToBound = 0;
        check.Add(line, Severity::Warning, codes::kBoundReachable,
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
        check.Add(line, Severity::Warning, codes::kBoundReachable,
                  "the clean-up reaches Lumbrix's bound of " + Grouped(bound) +
                      " calls (reads of the file, registry calls) when the keys walked hold " +
                      Grouped(subkeys) + " subkeys each (" + std::to_string(work.walkingRules) +
                      " walking rule" + (work.walkingRules == 1 ? "" : "s") + ", " +
                      Grouped(work.callsPerSubkey) + " calls a subkey): Lumbrix then stops deleting");
}

void CheckRules(Checker& check, const StartupTrace& trace) {
    const ProfileRead* countRead = FindRead(trace.reads, kCleanupSection, kRuleCountKey);
    const std::int32_t count = countRead != nullptr && countRead->Integer() ? *countRead->Integer() : 0;
    const int countLine = countRead != nullptr ? countRead->Line() : 0;
    if (count > kMaxRules)
        check.Add(countLine, Severity::Warning, codes::kCountOverLimit,
                  "Del_RegNum " + std::to_string(count) + " counts as " + std::to_string(kMaxRules));
    CheckUnreachedSections(check, count, std::clamp(count, 0, kMaxRules));
    for (std::size_t n = 0; n < trace.rules.size(); ++n) {
        const int line = SectionLine(trace.rules[n]);
        if (line == 0) {
            n = NoteMissingSections(check, trace, n, countLine);
        } else {
            CheckRule(check, trace.rules[n], n, line);
        }
    }
}

}  // namespace

const char* DeleteTypeWord(std::int32_t type) {
    switch (type) {
        case DeleteValues:
            return "values";
        case DeleteSubKey:
            return "subkey";
        case DeleteParentKey:
            return "parent_key";
        default:
            return "none";
    }
}

ConfigReport CheckConfig(const ProfileText& text, ProfileReader& reader, const std::string& path,
                         const CodePage& codePage, WorkBudget& budget) {
    ConfigReport report;
    Checker check(text, report);
    ReadAcceptances(text, check.findings);
    if (text.Encoding() == ProfileEncoding::Utf16)
        check.Add(1, Severity::Error, codes::kUtf16,
                  "the file is UTF-16: Lumbrix reads ANSI text; save it in the ANSI code page");
    if (text.Encoding() == ProfileEncoding::Utf8Bom)
        check.Add(
            1, Severity::Warning, codes::kUtf8Bom,
            "the file starts with a UTF-8 byte-order mark: Wine converts its text, Windows may read the mark "
            "as part of the first line; save it in the ANSI code page");

    const StartupTrace trace = TraceStartup(reader, path, codePage, budget, &text);
    report.commands = trace.commands;
    report.closesWindow = trace.closesWindow;
    report.windowTitle = trace.windowTitle;
    try {
        if (trace.budgetExceeded) throw WorkBudgetExceeded();
        CheckEntries(text, trace, check.findings);
        CheckGroup(check, trace, codePage);
        CheckRules(check, trace);
        CheckWork(check, trace);
    } catch (const WorkBudgetExceeded&) {
        check.Add(0, Severity::Error, codes::kCheckStopped,
                  "checking the file takes more than " + std::to_string(budget.Limit()) +
                      " steps (reads of the file, entries compared by look-ups in it): not checked further");
    }
    check.findings.Finish(report.findings, report.unlisted);
    return report;
}

int ExitStatusOf(const ConfigReport& report) {
    int status = 0;
    for (const Finding& finding : report.findings)
        if (finding.acceptedAt == 0) status = std::max(status, finding.severity == Severity::Error ? 2 : 1);
    for (const UnlistedFindings& counted : report.unlisted)
        if (counted.count > 0) status = std::max(status, counted.error ? 2 : 1);
    return status;
}

}  // namespace lumbrix_analysis
