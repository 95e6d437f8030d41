#pragma once
// The Registry port for a dry run of the clean-up: reads go to the real
// registry (Win32Registry), deletions are only recorded, with the key's path,
// and only when they would succeed (the value exists; the key exists and has
// no subkeys, as the platform deletes no key that has any). What is recorded
// is gone for the rest of the run, as it would be: a later open or read of it
// fails, and a key whose last subkeys went can go too. A key "deleted" stays
// in the real registry, so a walk over subkeys goes on to the next one as it
// would after a real deletion.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lumbrix_check.h"
#include "registry_win32.h"

namespace lumbrix_check::win32 {

class Win32DryRunRegistry : public lumbrix::Registry {
public:
    lumbrix::RegKey Root(lumbrix::RegistryRoot root) override;
    bool OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) override;
    bool EnumKey(lumbrix::RegKey key, std::uint32_t index, std::string& name) override;
    bool QueryValue(lumbrix::RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override;
    bool DeleteValue(lumbrix::RegKey key, const std::string& name) override;
    bool DeleteKey(lumbrix::RegKey key, const std::string& path) override;
    void CloseKey(lumbrix::RegKey key) override;

    const std::vector<DryRunDeletion>& Deletions() const { return m_deletions; }

private:
    std::string PathOf(lumbrix::RegKey key) const;
    bool IsGone(const std::string& path) const;
    bool HasSubkeysLeft(lumbrix::RegKey key, const std::string& path) const;

    lumbrix::win32::Win32Registry m_registry;
    std::set<std::string> m_goneKeys;    // normalised paths
    std::set<std::string> m_goneValues;  // normalised key path, '\n', value name
    std::map<lumbrix::RegKey, std::string> m_rootNames;
    std::map<lumbrix::RegKey, std::string> m_paths;
    std::vector<DryRunDeletion> m_deletions;
};

}  // namespace lumbrix_check::win32
