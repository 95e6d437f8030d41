#pragma once
// The dry run over the in-memory registry: its inspector, and the deletions
// it recorded carried out on a registry, to compare with the real engine's.
#include "tools/lumbrix_analysis/dry_run_registry.h"
#include "tests/unit/lumbrix/fake_registry.h"

namespace lumbrix_test {

// The inspector over the in-memory registry, answering as the platform does.
class FakeInspector : public lumbrix_analysis::RegistryInspector {
public:
    explicit FakeInspector(FakeRegistry& registry) : m_registry(registry) {}
    bool ValueExists(RegKey key, const std::string& name) override {
        return m_registry.ValueExists(key, name);
    }
    bool SubkeyCount(RegKey key, const std::string& path, std::uint32_t& count) override {
        return m_registry.SubkeyCount(key, path, count);
    }

private:
    FakeRegistry& m_registry;
};

// Deletes from `registry`, in order, every deletion the dry run listed. False
// when one of them fails (the dry run listed what the platform would refuse).
bool CarryOut(const lumbrix_analysis::DryRunRegistry& dryRun, FakeRegistry& registry);

}  // namespace lumbrix_test
