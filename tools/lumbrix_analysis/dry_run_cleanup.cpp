#include "dry_run_cleanup.h"

#include "lumbrix/core/cleanup_bound.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_analysis {

using namespace lumbrix;

namespace {

// The budget as the clean-up's gate: every call is let through, and the one
// past the budget throws (WorkBudgetExceeded), which ends the run. Keys held
// on the way are closed as the stack unwinds: closing is never gated.
class BudgetGate {
public:
    explicit BudgetGate(WorkBudget& budget) : m_budget(budget) {}
    bool Take(std::uint32_t calls) {
        m_budget.Spend(calls);
        return true;
    }

private:
    WorkBudget& m_budget;
};

}  // namespace

CleanupRun RunCleanup(ProfileReader& reader, const std::string& path, Registry& registry,
                      WorkBudget& budget) {
    BudgetGate gate(budget);
    GatedProfile<BudgetGate> profile(reader, gate);
    GatedRegistry<BudgetGate> budgeted(registry, gate);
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
    return Finding{section != nullptr ? section->line : 0, Severity::Warning, codes::kBoundReached,
                   "on this registry the clean-up reaches Lumbrix's bound of " + Grouped(kMaxCleanupCalls) +
                       " calls (reads of the file, registry calls) in " + run.lastSection +
                       ": Lumbrix stops deleting there; the deletions listed are the ones it makes before"};
}

Finding DryRunStoppedFinding(const WorkBudget& budget) {
    return Finding{0, Severity::Error, codes::kDryRunStopped,
                   "the dry run takes more than " + Grouped(budget.Limit()) +
                       " steps (reads of the file, registry calls, its own questions of the registry): "
                       "stopped there, so the list of deletions "
                       "is incomplete"};
}

}  // namespace lumbrix_analysis
