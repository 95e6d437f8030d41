#pragma once
// Lumbrix's own start-up run over recording ports, to see what a
// configuration file makes it do without doing any of it: every profile read
// is noted, the shell accepts and notes every DDE command, every window asked
// for exists, and the registry is symbolic: every key exists, holds one
// subkey (named "<each subkey>") and a check value equal to what the rule
// expects, and every deletion succeeds, so the real engine shows every step a
// rule can take. Nothing real is touched.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "lumbrix/core/profile_reader.h"
#include "profile_text.h"
#include "lumbrix/core/reg_cleaner.h"
#include "work_budget.h"

namespace lumbrix_analysis {

// The name a walked subkey has in the symbolic registry.
inline constexpr char kEachSubkey[] = "<each subkey>";

// A text read of the configuration file: the buffer it was read into, and
// what it gave (cut to bufferSize - 1).
struct TextRead {
    std::size_t bufferSize = 0;
    std::string text;
};

// One read of the configuration file: what was asked for, what the reader
// gave (as a text or as an integer), and where the file holds it, found once,
// as the read was made: the lines of the key and of its section (0 for one
// the file lacks), and the value as written before the buffer's cut (nothing
// for a key that is missing or has no '=').
struct ProfileRead {
    std::string section;
    std::string key;
    std::variant<TextRead, std::int32_t> result;
    int keyLine = 0;
    int sectionLine = 0;
    std::optional<std::string> uncut;

    const TextRead* Text() const { return std::get_if<TextRead>(&result); }
    const std::int32_t* Integer() const { return std::get_if<std::int32_t>(&result); }
    // The line a finding on this read stands on: the key's, else its section's.
    int Line() const { return keyLine != 0 ? keyLine : sectionLine; }
};

// The read of `key` in `section` among `reads` (names as the program gave
// them), or null when it made none.
const ProfileRead* FindRead(const std::vector<ProfileRead>& reads, std::string_view section,
                            std::string_view key);

// One clean-up rule: as the engine loaded it, and what it did over the
// symbolic registry.
struct RuleRun {
    lumbrix::CleanupRule rule;       // from the engine, as it loaded the rule
    std::vector<ProfileRead> reads;  // the reads that loaded it, in order
    // What the engine's calls show: whether it walked the start key's
    // subkeys and read a check value, what it deleted, and the paths the
    // platform would refuse to open.
    bool walked = false;
    bool checked = false;
    struct Deletion {
        std::uint32_t key = 0;  // the key deleted, or holding the value: its index in `keys`
        bool value = false;
        std::string name;  // the value's name
    };
    std::vector<Deletion> deletions;
    std::vector<std::string> keys;  // the full paths the deletions name, each once
    const std::string& KeyOf(const Deletion& deletion) const { return keys[deletion.key]; }
    std::vector<std::string> failedOpens;
    // The rule's calls of the platform (reads of the file, registry calls but
    // closing) as the clean-up's bound counts them (a read of a large file as
    // several), over the symbolic registry: one subkey's share included when
    // it walks; and that share, the calls each further subkey adds.
    std::uint64_t calls = 0;
    std::uint64_t callsPerSubkey = 0;
    std::uint64_t walkFrom = 0;  // `calls` when the walk named its first subkey
};

struct StartupTrace {
    // The reads of the group's sections and of the clean-up's count
    // (Del_RegNum), in order; a rule's own reads are in its RuleRun.
    std::vector<ProfileRead> reads;
    std::vector<RuleRun> rules;         // in the order they ran
    std::vector<std::string> commands;  // DDE commands, as sent
    bool closesWindow = false;
    std::string windowTitle;
    bool budgetExceeded = false;   // stopped when the work budget ran out
    std::uint64_t countReads = 0;  // the read of the clean-up's own section (Del_RegNum), as counted
};

// Runs the start-up with every read of the configuration file sent to the
// file at `path` through `reader`; each read spends a step of `budget` (the
// reader's look-ups may spend more), and the run stops where it runs out.
// `text`, when given, is that file: each read noted is placed in it.
StartupTrace TraceStartup(lumbrix::ProfileReader& reader, const std::string& path,
                          const lumbrix::CodePage& codePage, WorkBudget& budget,
                          const ProfileText* text = nullptr);

}  // namespace lumbrix_analysis
