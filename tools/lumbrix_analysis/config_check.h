#pragma once
// What a Lumbrix.dat will do, and what in it will not do what its author
// meant, found by running Lumbrix's own start-up over recording ports: the
// group and its items are read by the set-up's own reader, the DDE commands
// are the ones its link would send, and each clean-up rule is run by the real
// engine over a registry in which every key exists and every check passes,
// so that the rule shows every deletion it can make.
#include <string>
#include <vector>

#include "code_page.h"
#include "profile_text.h"
#include "registry.h"
#include "work_budget.h"

namespace lumbrix {

enum class Severity { Warning, Error };

struct Finding {
    int line = 0;  // 1-based; 0 for the file as a whole
    Severity severity = Severity::Warning;
    std::string text;
};

struct ConfigReport {
    std::vector<Finding> findings;      // in line order
    std::vector<std::string> commands;  // the DDE commands, exactly as sent, in order
    bool closesWindow = false;          // posts WM_CLOSE to a window titled windowTitle
    std::string windowTitle;
    std::vector<std::string> rules;  // each clean-up rule that runs, in words
};

// Runs Lumbrix's start-up on the file at `path`, read through `reader` (a
// ProfileTextReader holding `text`); `text` is the same file, for line
// numbers and values before their cut. Every read spends a step of `budget`,
// and so does every entry a look-up in `text` compares when `text` charges
// it (ProfileText::ChargeLookupsTo): when it runs out the check stops, with
// an error finding that says so.
ConfigReport CheckConfig(const ProfileText& text, ProfileReader& reader, const std::string& path,
                         const CodePage& codePage, WorkBudget& budget);

// 0 without findings, 1 with warnings only, 2 with an error.
int ExitStatusOf(const ConfigReport& report);

// Runs the clean-up rules of the file at `path` with the real engine. Every
// read of the file and every registry call spends a step of `budget`; false
// when it ran out and the clean-up was stopped there.
bool RunCleanup(ProfileReader& reader, const std::string& path, Registry& registry, WorkBudget& budget);

// The finding that says a dry run of the clean-up was stopped by its budget.
Finding DryRunStoppedFinding(const WorkBudget& budget);

}  // namespace lumbrix
