/*
 * Replays a dry run's listed deletions, in order, on another registry, and stops at the first that
 * fails, leaving the earlier ones done.
 */
#include "dry_run_fakes.h"

#include "common/registry_root.h"

namespace lumbrix_test {

bool CarryOut(const lumbrix_analysis::DryRunRegistry& dryRun, FakeRegistry& registry) {
    for (const lumbrix_analysis::DryRunDeletion& deletion : dryRun.Deletions()) {
        const std::string& path = dryRun.KeyPath(deletion.key);
        const std::size_t slash = path.find('\\');
        const auto root = common::RegistryRootFromName(path.substr(0, slash));
        if (!root) return false;
        const std::string below = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        if (!deletion.isValue) {
            // With nothing below the root, the deletion would name the root itself, which counts
            // as a failure.
            if (below.empty() || !registry.DeleteKey(registry.Root(*root), below)) return false;
            continue;
        }
        RegKey key = lumbrix::kNoRegKey;
        if (!registry.OpenKey(registry.Root(*root), below, key)) return false;
        const bool deleted = registry.DeleteValue(key, deletion.value);
        // Opening an empty path may give back the root's own handle, which is not closed here.
        if (key != registry.Root(*root)) registry.CloseKey(key);
        if (!deleted) return false;
    }
    return true;
}

}  // namespace lumbrix_test
