#pragma once
// Lumbrix's own start-up run over recording ports, to see what a
// configuration file makes it do without doing any of it: every profile read
// is noted, the shell accepts and notes every DDE command, every window asked
// for exists, and the registry is symbolic: every key exists, holds one
// subkey (named "<each subkey>") and a check value equal to what the rule
// expects, and every deletion succeeds, so the real engine shows every step a
// rule can take. Nothing real is touched.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "code_page.h"
#include "profile_reader.h"
#include "work_budget.h"

namespace lumbrix {

// The name a walked subkey has in the symbolic registry.
inline constexpr char kEachSubkey[] = "<each subkey>";

// One clean-up rule as the engine ran it over the symbolic registry.
struct RuleRun {
    std::string section;
    std::map<std::string, std::string> reads;  // key -> what was read
    std::string rootName;                      // the root the engine opened
    std::string start;                         // the start key's path, root included
    bool startOpened = false;
    bool walked = false;  // every subkey of the start key is a candidate
    std::string parent;   // the named parent key ("" when it is the start key)
    bool checked = false;
    std::string checkKey;  // the key the check value is read from
    std::string checkName;
    struct Deletion {
        std::uint32_t key = 0;  // the key deleted, or holding the value: its index in `keys`
        bool value = false;
        std::string name;  // the value's name
    };
    std::vector<Deletion> deletions;
    std::vector<std::string> keys;  // the full paths the deletions name, each once
    const std::string& KeyOf(const Deletion& deletion) const { return keys[deletion.key]; }
    std::vector<std::string> failedOpens;  // paths the platform would refuse to open
    // The rule's calls of the platform (reads of the file, registry calls but
    // closing) as the clean-up's bound counts them (a read of a large file as
    // several), over the symbolic registry: one subkey's share included when
    // it walks; and that share, the calls each further subkey adds.
    std::uint64_t calls = 0;
    std::uint64_t callsPerSubkey = 0;
    std::uint64_t walkFrom = 0;  // `calls` when the walk named its first subkey
};

struct StartupTrace {
    std::vector<std::pair<std::string, std::string>> groupReads;  // key -> value, in order
    std::vector<RuleRun> rules;                                   // in the order they ran
    std::vector<std::string> commands;                            // DDE commands, as sent
    bool closesWindow = false;
    std::string windowTitle;
    bool budgetExceeded = false;   // stopped when the work budget ran out
    std::uint64_t countReads = 0;  // the read of the clean-up's own section (Del_RegNum), as counted
};

// Runs the start-up with every read of the configuration file sent to the
// file at `path` through `reader`; each read spends a step of `budget` (the
// reader's look-ups may spend more), and the run stops where it runs out.
StartupTrace TraceStartup(ProfileReader& reader, const std::string& path, const CodePage& codePage,
                          WorkBudget& budget);

}  // namespace lumbrix
