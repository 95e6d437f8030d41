#pragma once
// The Registry port for a dry run of the clean-up: reads go to the real
// registry, deletions are only recorded, with the key's path, and only when
// they would succeed (the value exists; the key exists and has no subkeys, as
// the platform deletes no key that has any). What is recorded is gone for the
// rest of the run, as it would be: a later open or read of it fails, and a
// key whose last subkeys went can go too. A key "deleted" stays in the real
// registry, so a walk over subkeys goes on to the next one as it would after
// a real deletion.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "registry.h"
#include "registry_inspector.h"

namespace lumbrix {

// One deletion the dry run found, and whether it would succeed.
struct DryRunDeletion {
    std::string what;  // "key PATH" or "value PATH\NAME" ("" for the unnamed value)
    std::string kind;  // "key" or "value"
    std::string path;
    std::string value;
};

class DryRunRegistry : public Registry {
public:
    DryRunRegistry(Registry& real, RegistryInspector& inspector) : m_real(real), m_inspector(inspector) {}

    RegKey Root(RegistryRoot root) override;
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override;
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override;
    bool QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                    std::uint32_t& size) override;
    bool DeleteValue(RegKey key, const std::string& name) override;
    bool DeleteKey(RegKey key, const std::string& path) override;
    void CloseKey(RegKey key) override;

    const std::vector<DryRunDeletion>& Deletions() const { return m_deletions; }

private:
    std::string PathOf(RegKey key) const;
    bool IsGone(const std::string& path) const;
    bool HasSubkeysLeft(RegKey key, const std::string& path) const;

    Registry& m_real;
    RegistryInspector& m_inspector;
    std::set<std::string> m_goneKeys;    // normalised paths
    std::set<std::string> m_goneValues;  // normalised key path, '\n', value name
    std::map<RegKey, std::string> m_rootNames;
    std::map<RegKey, std::string> m_paths;
    std::vector<DryRunDeletion> m_deletions;
};

}  // namespace lumbrix
