#pragma once
// A bound on the work of one check of a configuration file, so that no file,
// however it is built, keeps lumbrix-check busy for long. A step is a read of
// the file, an entry a look-up in the file compares, or a registry call of
// the dry run; the check gets kCheckWorkBudget of them, the dry run
// kDryRunWorkBudget.
// A maximal real file (1,000 rules of 1,000 value names each) needs about a
// tenth of it.
#include <algorithm>
#include <cstddef>
#include <exception>

#include "lumbrix/core/cleanup_bound.h"
#include "registry_inspector.h"

namespace lumbrix_analysis {

inline constexpr std::size_t kCheckWorkBudget = 16u * 1000u * 1000u;

// The dry run's budget, in reads of the file and calls of the platform (the
// clean-up's registry calls and the dry run's own questions of the registry),
// tied to the clean-up's own bound: for a key deletion the dry run asks the
// registry at most kSubkeyCountCalls calls and passes the key over once in its
// parent's subkeys, and the clean-up spends at least four calls on one (the
// name, the open, the check's read and the deletion of a walk); for a value
// deletion one call, of the clean-up's two (the name's read and the deletion).
// So the dry run makes at most twice the clean-up's calls, and always ends
// where Lumbrix would: the budget only guards. Under Wine, at about 70 us a
// registry call, the worst is some 40 s.
inline constexpr std::size_t kLeastCallsOfAKeyDeletion = 4;
inline constexpr std::size_t kLeastCallsOfAValueDeletion = 2;
inline constexpr std::size_t kPassesOverAGoneKey = 1;
static_assert(kSubkeyCountCalls + kPassesOverAGoneKey <= kLeastCallsOfAKeyDeletion &&
                  kValueExistsCalls <= kLeastCallsOfAValueDeletion,
              "the dry run's own calls for a deletion are no more than the clean-up's");
inline constexpr std::size_t kDryRunWorkBudget = 2 * std::size_t{lumbrix::kMaxCleanupCalls};

// Thrown by the step that goes past the budget; whoever started the work
// catches it and says that the work was cut short.
struct WorkBudgetExceeded : std::exception {
    const char* what() const noexcept override { return "work budget exceeded"; }
};

class WorkBudget {
public:
    explicit WorkBudget(std::size_t limit) : m_limit(limit) {}

    // Counts `steps`; throws WorkBudgetExceeded once the total passes the limit
    // (and at every step after that).
    void Spend(std::size_t steps = 1) {
        m_spent = steps > m_limit - std::min(m_spent, m_limit) ? m_limit + 1 : m_spent + steps;
        if (m_spent > m_limit) throw WorkBudgetExceeded();
    }
    std::size_t Spent() const { return m_spent; }
    std::size_t Limit() const { return m_limit; }
    bool Exceeded() const { return m_spent > m_limit; }

private:
    std::size_t m_limit;
    std::size_t m_spent = 0;
};

}  // namespace lumbrix_analysis
