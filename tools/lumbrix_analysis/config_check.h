#pragma once
// What a Lumbrix.dat will do, and what in it will not do what its author
// meant, found by running Lumbrix's own start-up over recording ports: the
// group and its items are read by the set-up's own reader, the DDE commands
// are the ones its link would send, and each clean-up rule is run by the real
// engine over a registry in which every key exists and every check passes,
// so that the rule shows every deletion it can make.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "dry_run_cleanup.h"
#include "findings.h"
#include "profile_text.h"
#include "lumbrix/core/registry.h"
#include "startup_trace.h"
#include "work_budget.h"

namespace lumbrix_analysis {

// The most calls of the platform (reads of the file, registry calls) the
// clean-up of a file can make, as its rules give them: the calls of every
// rule with each walked key taken as holding no subkey, and what each subkey
// of a walked key adds (every check passing, every deletion made).
struct CleanupWork {
    bool counted = false;  // false when the check stopped before it got there
    std::uint64_t fixedCalls = 0;
    std::uint64_t callsPerSubkey = 0;  // over every walking rule together
    std::size_t walkingRules = 0;
    // How many subkeys in each walked key bring the calls to Lumbrix's bound
    // (0: the fixed calls alone reach it; no value: no rule walks).
    std::optional<std::uint64_t> subkeysToBound;
};

// The check warns that a file can reach the clean-up's bound when walked keys
// of this many subkeys each bring it there. Larger keys exist (Windows has
// keys of 100,000 subkeys), but a rule that deletes a few values from each
// subkey of one would warn for every file that walks at all; the summary of
// the work says the calls a subkey costs in any case.
inline constexpr std::uint64_t kLargestWalkedKey = 10000;

// One clean-up rule as Lumbrix's engine loaded it and what it deletes over
// the symbolic registry (every key there, every check passing), for a
// pipeline to read; `text` says the same in words.
struct RuleSummary {
    std::size_t number = 0;
    int line = 0;  // its section's
    std::string section;
    std::int32_t type = 0;  // Del_Type as the engine holds it
    std::string rootKey;    // as Lumbrix uses it: HKEY_LOCAL_MACHINE for a name not exact
    std::string rootKeyWritten;
    std::string startKey;     // Del_StartKey, below the root
    std::string keyPath;      // the start key's full path
    std::string parentKey;    // Del_CheckParentKey; empty for none
    std::string checkSubKey;  // Del_CheckSubKey; empty for none
    bool walks = false;       // acts on every subkey of the start key
    bool checked = false;     // reads a value and acts only when it matches
    std::string checkItem;    // the value read ("" the unnamed one), when checked
    std::string checkValue;   // the text it must hold exactly, when checked
    std::string actsOn;       // the key it acts on (kEachSubkey for each walked subkey)
    // The values it deletes by name (Del_Type 1), the first kValuesNamed;
    // and every deletion, the first kValuesNamed; the others counted.
    std::vector<std::string> valueNames;
    std::size_t valueNamesUnlisted = 0;
    struct Deletion {
        bool value = false;
        std::string key;   // the key deleted, or holding the value
        std::string name;  // the value's name
    };
    std::vector<Deletion> deletes;
    std::size_t deletesUnlisted = 0;
    std::string text;
};

// What a rule's summary names one by one: values and deletions past these are counted.
inline constexpr std::size_t kValuesNamed = 10;

// The rules listed in a report; the others are counted. Hand-written files
// have a few rules, so every rule of one is listed, while a generated file of
// Lumbrix's 1,000 rules prints a twentieth of them: some 8 KB of text and
// 38 KB of JSON for rules of short paths, at most 14 KB of JSON a rule
// (paths of 255 characters, ten deletions each named with its key).
inline constexpr std::size_t kListedRules = 50;

// The word of a Del_Type: "values", "subkey", "parent_key" or "none".
const char* DeleteTypeWord(std::int32_t type);

struct ConfigReport {
    std::vector<Finding> findings;           // in line order, the first kListedPerCode of a code
    std::vector<UnlistedFindings> unlisted;  // the others, counted by code
    std::vector<std::string> commands;       // the DDE commands, exactly as sent, in order
    bool closesWindow = false;               // posts WM_CLOSE to a window titled windowTitle
    std::string windowTitle;
    std::vector<RuleSummary> rules;  // the first kListedRules clean-up rules that run from their sections
    std::size_t unlistedRules = 0;   // the others
    CleanupWork work;
};

// Runs Lumbrix's start-up on the file at `path`, read through `reader` (a
// ProfileTextReader holding `text`); `text` is the same file, for line
// numbers and values before their cut. Every read spends a step of `budget`,
// and so does every entry a look-up in `text` compares when `text` charges
// it (ProfileText::ChargeLookupsTo): when it runs out the check stops, with
// an error finding that says so.
ConfigReport CheckConfig(const ProfileText& text, lumbrix::ProfileReader& reader, const std::string& path,
                         const lumbrix::CodePage& codePage, WorkBudget& budget);

// 0 without findings, 1 with warnings only, 2 with an error; accepted
// findings count for nothing.
int ExitStatusOf(const ConfigReport& report);

}  // namespace lumbrix_analysis
