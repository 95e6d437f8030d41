#pragma once
// lumbrix-check's dry run of the clean-up (--registry): Lumbrix's own engine,
// within its own bound, over a registry port that only records deletions
// (DryRunRegistry), with every call of the platform also spending a step of
// the dry run's work budget: the clean-up's ports behind the same gated
// decorators as Lumbrix's bound (lumbrix/core/cleanup_bound.h), whose gate here
// stops the whole run when the budget runs out.
#include <cstdint>
#include <string>

#include "findings.h"
#include "lumbrix/core/profile_reader.h"
#include "profile_text.h"
#include "lumbrix/core/registry.h"
#include "work_budget.h"

namespace lumbrix_analysis {

// What a run of the clean-up did.
struct CleanupRun {
    bool completed = true;      // false: `budget` ran out and stopped it
    std::uint32_t calls = 0;    // the engine's calls, as its bound counts them
    bool boundReached = false;  // the engine's own bound stopped it
    std::string lastSection;    // the section of the rule it ran last
};

// Runs the clean-up rules of the file at `path` with the real engine, within
// its own bound (kMaxCleanupCalls). Every read of the file and every
// registry call spends what the bound counts it as of `budget`, and the run
// stops where it runs out.
CleanupRun RunCleanup(lumbrix::ProfileReader& reader, const std::string& path, lumbrix::Registry& registry,
                      WorkBudget& budget);

// The finding that says a dry run of the clean-up was stopped by its budget.
Finding DryRunStoppedFinding(const WorkBudget& budget);

// The finding that says the clean-up reached its bound on this registry, on
// the line of the rule's section (0 when it has none).
Finding BoundReachedFinding(const CleanupRun& run, const ProfileText& text);

}  // namespace lumbrix_analysis
