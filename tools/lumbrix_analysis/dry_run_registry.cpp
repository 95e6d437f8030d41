#include "dry_run_registry.h"

#include "common/case_fold.h"

namespace lumbrix {

namespace {

// Registry paths compare without regard to case and trailing backslashes.
std::string Normalised(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return common::FoldedName(path);
}

std::string Joined(const std::string& key, const std::string& path) {
    return path.empty() ? key : key + "\\" + path;
}

}  // namespace

RegKey DryRunRegistry::Root(RegistryRoot root) {
    const RegKey key = m_real.Root(root);
    m_rootNames[key] = common::RegistryRootName(root);
    return key;
}

std::string DryRunRegistry::PathOf(RegKey key) const {
    const auto root = m_rootNames.find(key);
    if (root != m_rootNames.end()) return root->second;
    const auto it = m_paths.find(key);
    return it == m_paths.end() ? std::string("?") : it->second;
}

bool DryRunRegistry::IsGone(const std::string& path) const {
    std::string prefix = Normalised(path);
    // The key itself, or any key above it.
    while (true) {
        if (m_goneKeys.count(prefix) != 0) return true;
        const std::size_t slash = prefix.rfind('\\');
        if (slash == std::string::npos) return false;
        prefix.erase(slash);
    }
}

bool DryRunRegistry::HasSubkeysLeft(RegKey key, const std::string& path) const {
    std::vector<std::string> names;
    // A key that cannot be read, or a name the walk cannot read: the key stays.
    if (!m_inspector.SubkeyNames(key, path, names)) return true;
    const std::string full = Joined(PathOf(key), path);
    for (const std::string& name : names)
        if (!IsGone(full + "\\" + name)) return true;
    return false;
}

bool DryRunRegistry::OpenKey(RegKey key, const std::string& path, RegKey& result) {
    if (!path.empty() && IsGone(Joined(PathOf(key), path))) return false;
    if (!m_real.OpenKey(key, path, result)) return false;
    if (result != key) {
        std::string full = PathOf(key);
        if (!path.empty()) full += "\\" + path;
        // The platform takes a trailing backslash as nothing.
        while (!full.empty() && full.back() == '\\') full.pop_back();
        m_paths[result] = full;
    }
    return true;
}

bool DryRunRegistry::EnumKey(RegKey key, std::uint32_t index, std::string& name) {
    return m_real.EnumKey(key, index, name);
}

bool DryRunRegistry::QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                                std::uint32_t& size) {
    return m_real.QueryValue(key, name, buffer, size);
}

bool DryRunRegistry::DeleteValue(RegKey key, const std::string& name) {
    const std::string path = PathOf(key);
    const std::string id = Normalised(path) + "\n" + Normalised(name);
    if (IsGone(path) || m_goneValues.count(id) != 0) return false;
    if (!m_inspector.ValueExists(key, name)) return false;
    m_goneValues.insert(id);
    m_deletions.push_back(
        DryRunDeletion{"value " + path + "\\" + (name.empty() ? "(unnamed)" : name), "value", path, name});
    return true;
}

bool DryRunRegistry::DeleteKey(RegKey key, const std::string& path) {
    const std::string full = Joined(PathOf(key), path);
    if (IsGone(full) || HasSubkeysLeft(key, path)) return false;
    m_goneKeys.insert(Normalised(full));
    m_deletions.push_back(DryRunDeletion{"key " + full, "key", full, ""});
    // The key stays in the registry: report no deletion, so a walk does not
    // step back onto it but goes on to the next subkey.
    return false;
}

void DryRunRegistry::CloseKey(RegKey key) {
    m_paths.erase(key);
    m_real.CloseKey(key);
}

}  // namespace lumbrix
