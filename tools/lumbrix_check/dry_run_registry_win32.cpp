#include "dry_run_registry_win32.h"

#include <windows.h>

#include "common/case_fold.h"
#include "common/win32/unique_hkey.h"

namespace lumbrix_check::win32 {

namespace {

HKEY ToHkey(lumbrix::RegKey key) { return reinterpret_cast<HKEY>(key); }

// Registry paths compare without regard to case and trailing backslashes.
std::string Normalised(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return common::FoldedName(path);
}

std::string Joined(const std::string& key, const std::string& path) {
    return path.empty() ? key : key + "\\" + path;
}

}  // namespace

lumbrix::RegKey Win32DryRunRegistry::Root(lumbrix::RegistryRoot root) {
    const lumbrix::RegKey key = m_registry.Root(root);
    m_rootNames[key] = common::RegistryRootName(root);
    return key;
}

std::string Win32DryRunRegistry::PathOf(lumbrix::RegKey key) const {
    const auto root = m_rootNames.find(key);
    if (root != m_rootNames.end()) return root->second;
    const auto it = m_paths.find(key);
    return it == m_paths.end() ? std::string("?") : it->second;
}

bool Win32DryRunRegistry::IsGone(const std::string& path) const {
    std::string prefix = Normalised(path);
    // The key itself, or any key above it.
    while (true) {
        if (m_goneKeys.count(prefix) != 0) return true;
        const std::size_t slash = prefix.rfind('\\');
        if (slash == std::string::npos) return false;
        prefix.erase(slash);
    }
}

bool Win32DryRunRegistry::HasSubkeysLeft(lumbrix::RegKey key, const std::string& path) const {
    common::win32::UniqueHkey target;
    HKEY raw = nullptr;
    if (common::win32::Adopt(::RegOpenKeyExA(ToHkey(key), path.c_str(), 0, KEY_READ, &raw), raw, target) !=
        ERROR_SUCCESS)
        return true;
    DWORD count = 0;
    if (::RegQueryInfoKeyA(target.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    const std::string full = Joined(PathOf(key), path);
    for (DWORD i = 0; i < count; ++i) {
        char name[lumbrix::kRegBufferSize];
        DWORD size = sizeof name;
        if (::RegEnumKeyExA(target.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return true;  // a name the walk cannot read: the key stays
        if (!IsGone(full + "\\" + std::string(name, size))) return true;
    }
    return false;
}

bool Win32DryRunRegistry::OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) {
    if (!path.empty() && IsGone(Joined(PathOf(key), path))) return false;
    if (!m_registry.OpenKey(key, path, result)) return false;
    if (result != key) {
        std::string full = PathOf(key);
        if (!path.empty()) full += "\\" + path;
        // The platform takes a trailing backslash as nothing.
        while (!full.empty() && full.back() == '\\') full.pop_back();
        m_paths[result] = full;
    }
    return true;
}

bool Win32DryRunRegistry::EnumKey(lumbrix::RegKey key, std::uint32_t index, std::string& name) {
    return m_registry.EnumKey(key, index, name);
}

bool Win32DryRunRegistry::QueryValue(lumbrix::RegKey key, const std::string& name,
                                     lumbrix::RegValueBuffer& buffer, std::uint32_t& size) {
    return m_registry.QueryValue(key, name, buffer, size);
}

bool Win32DryRunRegistry::DeleteValue(lumbrix::RegKey key, const std::string& name) {
    const std::string path = PathOf(key);
    const std::string id = Normalised(path) + "\n" + Normalised(name);
    if (IsGone(path) || m_goneValues.count(id) != 0) return false;
    if (::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    m_goneValues.insert(id);
    m_deletions.push_back(
        DryRunDeletion{"value " + path + "\\" + (name.empty() ? "(unnamed)" : name), "value", path, name});
    return true;
}

bool Win32DryRunRegistry::DeleteKey(lumbrix::RegKey key, const std::string& path) {
    const std::string full = Joined(PathOf(key), path);
    if (IsGone(full) || HasSubkeysLeft(key, path)) return false;
    m_goneKeys.insert(Normalised(full));
    m_deletions.push_back(DryRunDeletion{"key " + full, "key", full, ""});
    // The key stays in the registry: report no deletion, so a walk does not
    // step back onto it but goes on to the next subkey.
    return false;
}

void Win32DryRunRegistry::CloseKey(lumbrix::RegKey key) {
    m_paths.erase(key);
    m_registry.CloseKey(key);
}

}  // namespace lumbrix_check::win32
