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

struct ConfigReport {
    std::vector<Finding> findings;           // in line order, the first kListedPerCode of a code
    std::vector<UnlistedFindings> unlisted;  // the others, counted by code
    std::vector<std::string> commands;       // the DDE commands, exactly as sent, in order
    bool closesWindow = false;               // posts WM_CLOSE to a window titled windowTitle
    std::string windowTitle;
    std::vector<std::string> rules;  // each clean-up rule that runs, in words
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
