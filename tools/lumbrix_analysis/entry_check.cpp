/*
 * Compares the sections and keys of a set-up file with a trace of what the start-up read from it,
 * and turns misspelt, repeated, uncounted or non-numeric entries into findings. CheckEntries first
 * condenses the trace into counts and a map of the rules run, then walks the sections and their
 * keys, and last goes over the integer reads of the trace. The walk matches names without regard
 * to the case of A-Z and lets the first section or key of a name count. ReadAcceptances needs no
 * trace: it takes accepted codes out of comment lines and ties them to the entry below.
 */
#include "entry_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "common/case_fold.h"
#include "lumbrix/core/config_limits.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_analysis {

using namespace lumbrix;

namespace {

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, so that text must outlive it. A text of blanks
// alone comes back empty.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && common::EqualNoAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The comment line as written (the platform splits it at its first '=').
std::string LineText(const ProfileKey& key) { return key.value ? key.name + "=" + *key.value : key.name; }

// A decimal number of 1 to 9 digits, and whether it has leading zeros.
struct Number {
    std::int32_t value = 0;
    // Kept beside the value because numbered names are written without leading zeros: 07 has the
    // value 7 but is not the key 7.
    bool leadingZeros = false;
};
// Nine digits at most keep the value at or below 999,999,999, which 32 bits hold, so std::stoi
// cannot overflow. A sign, a blank or a tenth digit gives no number. A lone 0 has no leading zero,
// while 00 and 07 have one.
std::optional<Number> DecimalNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return Number{std::stoi(std::string(digits)), digits.size() > 1 && digits.front() == '0'};
}

// Levenshtein distance without regard to the case of A-Z.
std::size_t Distance(std::string_view a, std::string_view b) {
    const std::string x = common::AsciiFoldedName(a);
    const std::string y = common::AsciiFoldedName(b);
    // One row of the table is enough: after round i, row[j] is the number of edits from the first
    // i letters of x to the first j of y. It starts as 0, 1, 2 and so on, the insertions that make
    // y from nothing.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            // This cell is the diagonal of the next column, so it is saved before it is
            // overwritten.
            const std::size_t above = row[j];
            // The cheapest of dropping a letter of x, adding one of y, or replacing one by the
            // other, which is free where they are equal. Tpe to Type takes one insertion and gives
            // 1; two neighbouring letters in the wrong order give 2.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// Unread is a section numbered like a rule that Lumbrix does not run. Unknown is a name that fits
// nothing it reads, and also stands for the part before the first header.
enum class Kind { Group, Items, Cleanup, Rule, Unread, Unknown };

// Holds the fixed names only; numbered keys are recognised in IsKnownKey, as their numbers are not
// a closed list.
std::vector<std::string> KnownKeys(Kind kind) {
    switch (kind) {
        case Kind::Group:
            return {kGroupNameKey};
        case Kind::Items:
            return {kDisplayFolderKey, kItemCountKey};
        case Kind::Cleanup:
            return {kRuleCountKey};
        case Kind::Rule:
            return {kRootKeyKey,    kStartKeyKey,    kCheckParentKeyKey, kCheckSubKeyKey, kCheckItemKey,
                    kCheckValueKey, kDoubleCheckKey, kTypeKey,           kItemNumKey};
        default:
            return {};
    }
}

// For the text of a finding, not for a lookup: the rule sections share one pattern, and the
// callers pass only kinds that are read.
const char* SectionOf(Kind kind) {
    switch (kind) {
        case Kind::Group:
            return kGroupSection;
        case Kind::Items:
            return kItemSection;
        case Kind::Cleanup:
            return kCleanupSection;
        default:
            return "Del_Registry_<n>";
    }
}

// What the start-up read that the entries are judged by.
struct Reads {
    std::int32_t ruleRuns = 0;                    // rules Lumbrix runs (Del_RegNum, within its limit)
    std::optional<std::int32_t> itemCount;        // NumOfFoldItem, when read
    // The pointers lead into the trace's own list of rules, so the trace must stay alive and
    // unchanged while they are used.
    std::map<std::string, const RuleRun*> rules;  // by folded section name
};

// A count that the trace lacks, or that is no integer, keeps its default: 0 rules, which makes
// numbered rule sections Unread, and no item count, which leaves item keys unjudged.
Reads ReadsOf(const StartupTrace& trace) {
    Reads reads;
    if (const ProfileRead* count = FindRead(trace.reads, kCleanupSection, kRuleCountKey))
        if (const std::int32_t* value = count->Integer()) reads.ruleRuns = std::clamp(*value, 0, kMaxRules);
    // Capped from above only. A negative count stays negative, and no item number is then below
    // it.
    if (const ProfileRead* count = FindRead(trace.reads, kItemSection, kItemCountKey))
        if (const std::int32_t* value = count->Integer()) reads.itemCount = std::min(*value, kMaxItems);
    for (const RuleRun& run : trace.rules)
        reads.rules.emplace(common::AsciiFoldedName(run.rule.strSection), &run);
    return reads;
}

// With 3 rules run, the number 2 gives Rule, while 3 and 02 give Unread. An ending that is no
// number gives Unknown, and that name is then compared with the known ones.
Kind KindOf(const std::string& name, const Reads& reads) {
    if (common::EqualNoAsciiCase(name, kGroupSection)) return Kind::Group;
    if (common::EqualNoAsciiCase(name, kItemSection)) return Kind::Items;
    if (common::EqualNoAsciiCase(name, kCleanupSection)) return Kind::Cleanup;
    const std::string prefix = std::string(kCleanupSection) + "_";
    if (StartsWithNoCase(name, prefix)) {
        // A rule number with leading zeros or past the count is reported as such.
        if (const auto number = DecimalNumber(std::string_view(name).substr(prefix.size())))
            return !number->leadingZeros && number->value < reads.ruleRuns ? Kind::Rule : Kind::Unread;
    }
    return Kind::Unknown;
}

// The known section a misspelt name is closest to.
std::string ClosestSection(const std::string& name) {
    std::vector<std::string> candidates = {kGroupSection, kItemSection, kCleanupSection};
    // Where the name is digits only, find_last_not_of gives npos and adding 1 wraps to 0, so the
    // whole name counts as digits. The digits are copied into the candidate, which leaves only the
    // part before them to differ: a name ending in 12 is compared with one ending in _12.
    const std::size_t digits = name.find_last_not_of("0123456789") + 1;
    if (digits < name.size()) candidates.push_back(std::string(kCleanupSection) + "_" + name.substr(digits));
    return ClosestName(name, candidates);
}

// Holds references only, so the text, the reads and the list of findings must outlive it.
class EntryChecker {
public:
    EntryChecker(const ProfileText& text, const Reads& reads, FindingList& findings)
        : m_text(text), m_reads(reads), m_findings(findings) {}

    void Run() {
        const std::vector<ProfileSection>& sections = m_text.Sections();
        CheckKeys(sections.front(), Kind::Unknown);
        std::map<std::string, int> firstOf;  // folded name of a known section -> its line
        for (std::size_t s = 1; s < sections.size(); ++s) {
            const ProfileSection& section = sections[s];
            const Kind kind = KindOf(section.name, m_reads);
            if (kind == Kind::Unread || kind == Kind::Unknown) {
                // Its keys are never read, but a header without ']' among them is one more section lost.
                if (kind == Kind::Unknown) NoteUnknownSection(section);
                for (const ProfileKey& key : section.keys)
                    if (!key.name.empty() && key.name.front() == '[') NoteHeaderWithoutBracket(section, key);
                continue;
            }
            // Only sections that are read get remembered, so a repeated unknown section is
            // reported as unknown again, not as a duplicate.
            const auto [first, isFirst] =
                firstOf.try_emplace(common::AsciiFoldedName(section.name), section.line);
            if (!isFirst) {
                // The keys of a repeated section are not checked one by one, since this finding
                // already says that none of them is read.
                NoteDuplicateSection(section, first->second);
                continue;
            }
            CheckKeys(section, kind);
        }
    }

private:
    // Comment lines are stored among the keys, so they are left out of the count that the findings
    // show.
    std::size_t KeysIn(const ProfileSection& section) const {
        return static_cast<std::size_t>(std::count_if(section.keys.begin(), section.keys.end(),
                                                      [](const ProfileKey& key) { return !IsComment(key); }));
    }

    void NoteUnknownSection(const ProfileSection& section) {
        const std::size_t keys = KeysIn(section);
        // A misspelling of a section the file lacks loses what the section meant.
        const std::string closest =
            m_findings.Wanted(codes::kUnknownSection) ? ClosestSection(section.name) : "";
        // An error takes all three: a known name close by, no such section in the file, and at
        // least one key that is lost with it.
        const bool lost = !closest.empty() && m_text.FindSection(closest) == nullptr && keys > 0;
        const Severity severity = lost ? Severity::Error : Severity::Warning;
        if (!m_findings.Wanted(codes::kUnknownSection)) {
            m_findings.Count(section.line, severity, codes::kUnknownSection);
            return;
        }
        std::string text = section.name.empty()
                               ? "a section without a name"
                               : "section " + Bracketed(section.name) + " is no section Lumbrix reads";
        text += ": its " + std::to_string(keys) + " key" + (keys == 1 ? " is" : "s are") + " never read";
        if (!closest.empty())
            text += lost ? "; it looks like " + Bracketed(closest) + ", which the file does not have"
                         : "; it looks like " + Bracketed(closest);
        m_findings.Add(section.line, severity, codes::kUnknownSection, text);
    }

    void NoteDuplicateSection(const ProfileSection& section, int firstLine) {
        const std::size_t keys = KeysIn(section);
        const Severity severity = keys > 0 ? Severity::Error : Severity::Warning;
        if (!m_findings.Wanted(codes::kDuplicateSection)) {
            m_findings.Count(section.line, severity, codes::kDuplicateSection);
            return;
        }
        m_findings.Add(section.line, severity, codes::kDuplicateSection,
                       "section " + Bracketed(section.name) + " is given again (first on line " +
                           std::to_string(firstLine) + "): Lumbrix reads only the first, so the " +
                           std::to_string(keys) + " key" + (keys == 1 ? "" : "s") + " here " +
                           (keys == 1 ? "is" : "are") + " never read");
    }

    // The order of the tests matters. Comments and broken headers are dropped before names are
    // remembered, so neither can pass for the first key of a name. Repeats come next, then unknown
    // names, and only the first key of a known name gets as far as the tests of its '=' and its
    // number.
    void CheckKeys(const ProfileSection& section, Kind kind) {
        std::map<std::string, const ProfileKey*> firstOf;  // folded name -> first key of it
        const RuleRun* rule = nullptr;
        if (kind == Kind::Rule) {
            const auto it = m_reads.rules.find(common::AsciiFoldedName(section.name));
            // Stays null when the trace has no run of this section; NoteUnreadNumbered then leaves
            // the value name keys alone.
            if (it != m_reads.rules.end()) rule = it->second;
        }
        for (const ProfileKey& key : section.keys) {
            if (IsComment(key)) continue;
            if (!key.name.empty() && key.name.front() == '[') {
                NoteHeaderWithoutBracket(section, key);
                continue;
            }
            const auto [first, isFirst] = firstOf.try_emplace(common::AsciiFoldedName(key.name), &key);
            // Run passes Unknown only for the part before the first header, and each name there is
            // reported once.
            if (kind == Kind::Unknown) {
                // Before any section header: never read.
                if (isFirst)
                    Note(key.line, Severity::Warning, codes::kUnknownKey, [&] {
                        return key.name + " stands before any section header: Lumbrix never reads it";
                    });
                continue;
            }
            const bool known = IsKnownKey(kind, key.name);
            if (!isFirst) {
                // A repeat of an unknown key is passed over, as its first appearance was reported
                // already.
                if (known) NoteDuplicateKey(section, *first->second, key);
                continue;
            }
            if (!known) {
                NoteUnknownKey(section, kind, key);
                continue;
            }
            // There is no `continue` after this, so a numbered key without '=' can also be
            // reported as past the count.
            if (!key.value)
                Note(key.line, Severity::Warning, codes::kKeyWithoutEquals, [&] {
                    return key.name + " has no '=': Lumbrix reads it as missing, and takes its default";
                });
            NoteUnreadNumbered(section, kind, key, rule);
        }
    }

    // A finding whose text is made only when it is listed.
    template <typename Text>
    void Note(int line, Severity severity, const char* code, Text text) {
        if (m_findings.Wanted(code))
            m_findings.Add(line, severity, code, text());
        else
            m_findings.Count(line, severity, code);
    }

    static bool IsKnownKey(Kind kind, const std::string& name) {
        for (const std::string& known : KnownKeys(kind))
            if (common::EqualNoAsciiCase(name, known)) return true;
        // 7 is an item key and 07 is not. Whether the number lies below the count is not asked
        // here but in NoteUnreadNumbered.
        if (kind == Kind::Items) return DecimalNumber(name) && !DecimalNumber(name)->leadingZeros;
        if (kind == Kind::Rule && StartsWithNoCase(name, "Del_Item")) {
            // 8 is the length of Del_Item: Del_Item12 leaves 12, a number, while Del_Item02 is
            // refused for its leading zero.
            const auto number = DecimalNumber(std::string_view(name).substr(8));
            return number && !number->leadingZeros;
        }
        return false;
    }

    void NoteHeaderWithoutBracket(const ProfileSection& section, const ProfileKey& key) {
        Note(key.line, Severity::Error, codes::kHeaderWithoutBracket, [&] {
            const std::string where =
                section.line == 0 ? "the part before any section" : "section " + Bracketed(section.name);
            return LineText(key) + " has no ']': Lumbrix takes it for a key of " + where +
                   ", not a section header, and the keys after it for keys of " + where + " too";
        });
    }

    void NoteDuplicateKey(const ProfileSection& section, const ProfileKey& first, const ProfileKey& again) {
        // The values are compared as copied for a rule's text buffer, not as they stand in the
        // file. A key without '=' gives an empty text.
        const auto read = [](const ProfileKey& key) {
            return key.value ? CopyProfileValue(*key.value, kRuleTextBufferSize, true) : std::string();
        };
        // A key without '=' and one with nothing after it both read as empty, so the presence of a
        // value is compared too. A repeat that says the same is only a warning.
        const bool same = read(first) == read(again) && first.value.has_value() == again.value.has_value();
        Note(again.line, same ? Severity::Warning : Severity::Error, codes::kDuplicateKey, [&] {
            const auto shown = [&](const ProfileKey& key) {
                return key.value ? Quoted(read(key)) : std::string("without '='");
            };
            return first.name + " is given again in " + Bracketed(section.name) +
                   ": Lumbrix reads the first, " + shown(first) + " on line " + std::to_string(first.line) +
                   ", and never this one, " + shown(again);
        });
    }

    void NoteUnknownKey(const ProfileSection& section, Kind kind, const ProfileKey& key) {
        if (!m_findings.Wanted(codes::kUnknownKey)) {
            m_findings.Count(key.line, Severity::Warning, codes::kUnknownKey);
            return;
        }
        const std::string& name = key.name;
        std::string why;
        std::string closest;
        // The key meant is known exactly here, so no distance is measured: 07 suggests 7.
        if (kind == Kind::Items && DecimalNumber(name)) {
            why = "item keys have no leading zeros";
            closest = std::to_string(DecimalNumber(name)->value);
        } else if (kind == Kind::Rule && StartsWithNoCase(name, "Del_Item") &&
                   DecimalNumber(name.substr(8))) {
            why = "value name keys have no leading zeros";
            closest = ItemKeyName(DecimalNumber(name.substr(8))->value);
        } else {
            std::vector<std::string> candidates = KnownKeys(kind);
            // The digits at the end are carried over to the suggestion: Del_Itm12 is compared with
            // Del_Item12 and is one letter off.
            const std::size_t digits = name.find_last_not_of("0123456789") + 1;
            if (kind == Kind::Rule && digits < name.size())
                candidates.push_back("Del_Item" + name.substr(digits));
            closest = ClosestName(name, candidates);
            // A key of another section, written in this one.
            if (closest.empty()) {
                for (const Kind other : {Kind::Group, Kind::Items, Kind::Cleanup, Kind::Rule}) {
                    // A bare number is left out, because it would match the item keys whatever it
                    // was meant to be.
                    if (other == kind || !IsKnownKey(other, name) || DecimalNumber(name)) continue;
                    why =
                        "Lumbrix reads " + name + " from " + Bracketed(SectionOf(other)) + ", not from here";
                    break;
                }
            }
        }
        // The key meant is missing, so Lumbrix takes its default: what it holds is lost.
        const bool lost = !closest.empty() && m_text.FindKey(section.name, closest) == nullptr;
        std::string text = name + " is no key Lumbrix reads in " + Bracketed(section.name);
        if (!why.empty()) text += " (" + why + ")";
        text += ": it is never read";
        if (!closest.empty()) {
            text += "; it looks like " + closest;
            if (lost) text += ", which the section does not have, so Lumbrix takes that key's default";
        }
        m_findings.Add(key.line, lost ? Severity::Error : Severity::Warning, codes::kUnknownKey, text);
    }

    // An item or value name key past the count that Lumbrix reads them up to.
    void NoteUnreadNumbered(const ProfileSection&, Kind kind, const ProfileKey& key, const RuleRun* rule) {
        if (kind == Kind::Items && m_reads.itemCount) {
            const auto number = DecimalNumber(key.name);
            // With a count of 5, the items 0 to 4 return here and 5 is reported. The fixed names
            // of the section are no numbers and return too.
            if (!number || number->value < *m_reads.itemCount) return;
            Note(key.line, Severity::Warning, codes::kItemNeverRead, [&] {
                // A negative count is shown as 0, which also picks the wording that no item is
                // read.
                const std::int32_t count = std::max(*m_reads.itemCount, 0);
                return "item " + key.name + " is never read: NumOfFoldItem is " + std::to_string(count) +
                       (count == 0 ? ", so no item is read"
                                   : ", so the items are 0 to " + std::to_string(count - 1));
            });
            return;
        }
        if (kind != Kind::Rule || rule == nullptr || !StartsWithNoCase(key.name, "Del_Item") ||
            common::EqualNoAsciiCase(key.name, kItemNumKey))
            return;
        const auto number = DecimalNumber(std::string_view(key.name).substr(8));
        if (!number) return;
        const CleanupRule& loaded = rule->rule;
        // Value names are used only by a rule of type DeleteValues, and only below its count: with
        // an nItemNum of 2, Del_Item0 and Del_Item1 are read and Del_Item2 is not.
        if (loaded.nType == DeleteValues && number->value < loaded.nItemNum) return;
        Note(key.line, Severity::Warning, codes::kValueNameNeverRead, [&] {
            if (loaded.nType != DeleteValues)
                return key.name + " is never read: Del_Type " + std::to_string(loaded.nType) +
                       " deletes no listed values";
            return key.name + " is never read: Del_ItemNum is " + std::to_string(loaded.nItemNum);
        });
    }

    const ProfileText& m_text;
    const Reads& m_reads;
    FindingList& m_findings;
};

// What an integer read as 0 (or as another value) makes Lumbrix do, for the
// integers whose value changes what it does.
std::string WhatItMeans(const std::string& key, std::int32_t value) {
    // The texts continue the sentence that CheckInteger builds, hence the comma at the start of
    // each; the empty text at the end adds nothing to it.
    if (common::EqualNoAsciiCase(key, kItemCountKey) && value == 0) return ", so no group is made";
    if (common::EqualNoAsciiCase(key, kRuleCountKey) && value <= 0) return ", so there is no clean-up";
    if (common::EqualNoAsciiCase(key, kDoubleCheckKey) && value == 0)
        return ", so the rule deletes without a check";
    // The range test relies on DeleteValues and DeleteParentKey being the lowest and the highest
    // type; a new type outside them would be described as deleting nothing.
    if (common::EqualNoAsciiCase(key, kTypeKey) && (value < DeleteValues || value > DeleteParentKey))
        return ", so the rule deletes nothing";
    if (common::EqualNoAsciiCase(key, kDisplayFolderKey) && value == 0)
        return ", so the group's window is closed";
    return "";
}

void CheckInteger(const ProfileText& text, const ProfileRead& read, FindingList& findings) {
    if (read.Integer() == nullptr) return;
    const ProfileKey* key = text.FindKey(read.section, read.key);
    // A missing key or one without '=' has no text to judge; CheckKeys reports the missing '='.
    if (key == nullptr || !key->value) return;
    // As the platform reads it: a text of up to 29 characters, then its number.
    const std::string value = CopyProfileValue(*key->value, 30, true);
    if (value.empty()) return;
    const ProfileIntegerText parsed = ParseProfileInteger(value);
    // A plain number has digits and is used up to its last character. A text that only starts with
    // digits goes on as a warning, and one without digits as an error.
    if (parsed.digits > 0 && parsed.used == value.size()) return;
    const bool none = parsed.digits == 0;
    findings.Add(key->line, none ? Severity::Error : Severity::Warning, codes::kNotANumber,
                 read.key + " " + Quoted(value) + " is not a number: Lumbrix reads it as " +
                     std::to_string(parsed.value) + (none ? "" : ", from the digits it starts with") +
                     WhatItMeans(read.key, parsed.value));
}

}  // namespace

// Comment lines are held as keys whose name starts with ';', so code that walks the keys has to
// ask this first.
bool IsComment(const ProfileKey& key) { return !key.name.empty() && key.name.front() == ';'; }

std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates) {
    // Names far longer than any known one are no misspelling of one.
    constexpr std::size_t kLongestCompared = 64;
    if (name.size() > kLongestCompared) return std::string();
    std::string best;
    std::size_t bestDistance = SIZE_MAX;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = Distance(name, candidate);
        // The strict comparison keeps the earlier candidate when two are equally close, so the
        // order of the list decides.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    // A few letters off, for a name of its length: one for a short name, up to three.
    const std::size_t allowed = std::clamp<std::size_t>(best.size() / 4, 1, 3);
    // A distance of 0 means the same name apart from case, which is no misspelling. A best match
    // of up to 7 characters allows 1 edit, 8 to 11 allow 2, and longer ones 3. With no candidates
    // the distance is still SIZE_MAX, and the result is empty.
    return bestDistance > 0 && bestDistance <= allowed ? best : std::string();
}

void ReadAcceptances(const ProfileText& text, FindingList& findings) {
    // The lines that hold a section or a key, in order.
    std::vector<int> entries;
    for (const ProfileSection& section : text.Sections()) {
        if (section.line > 0) entries.push_back(section.line);
        for (const ProfileKey& key : section.keys)
            if (!IsComment(key)) entries.push_back(key.line);
    }
    // The search for the next entry below needs the lines in ascending order.
    std::sort(entries.begin(), entries.end());
    for (const ProfileSection& section : text.Sections()) {
        for (const ProfileKey& key : section.keys) {
            if (!IsComment(key)) continue;
            const std::string written = LineText(key);
            // The view points into `written`, which therefore has to live until the codes are
            // copied out of it. Its first character is the ';' that IsComment found.
            std::string_view line = TrimBlanks(std::string_view(written).substr(1));
            if (!StartsWithNoCase(line, kAcceptMark)) continue;
            line = TrimBlanks(line.substr(kAcceptMark.size()));
            // The word must end after its 6 letters, so accepted does not count; accept with
            // nothing after it names no code.
            if (!StartsWithNoCase(line, "accept") || (line.size() > 6 && !IsBlank(line[6]))) continue;
            line.remove_prefix(6);
            // Comment lines are not among the entries, so several acceptances stacked above a key
            // all point to that key. One below the last entry gets INT_MAX as its target.
            const auto next = std::upper_bound(entries.begin(), entries.end(), key.line);
            const int target = next == entries.end() ? INT_MAX : *next;
            // Codes up to the first word that cannot be one (a reason in parentheses).
            while (!(line = TrimBlanks(line)).empty()) {
                // A word ends at a blank or a comma: a-b, c-d (why) gives a-b and c-d, and stops
                // at the parenthesis. A capital letter stops the reading too.
                std::size_t end = 0;
                while (end < line.size() && !IsBlank(line[end]) && line[end] != ',') ++end;
                const std::string_view word = line.substr(0, end);
                if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string_view::npos)
                    break;
                if (!word.empty()) findings.Accept(key.line, target, std::string(word));
                // The separator goes with the word, and the last word has none, hence the limit.
                // An empty word between two commas still removes one character, so the loop comes
                // to an end.
                line.remove_prefix(std::min(line.size(), end + 1));
            }
        }
    }
}

void CheckEntries(const ProfileText& text, const StartupTrace& trace, FindingList& findings) {
    const Reads reads = ReadsOf(trace);
    // The checker keeps a reference to `reads`, which in turn points into `trace`; both outlive
    // this call.
    EntryChecker(text, reads, findings).Run();
    for (const ProfileRead& read : trace.reads) CheckInteger(text, read, findings);
    // A rule whose section is not in the file has no text of its own to judge, so its reads are
    // passed over.
    for (const RuleRun& run : trace.rules)
        if (text.FindSection(run.rule.strSection) != nullptr)
            for (const ProfileRead& read : run.reads) CheckInteger(text, read, findings);
}

}  // namespace lumbrix_analysis
