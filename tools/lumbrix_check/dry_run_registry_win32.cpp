#include "dry_run_registry_win32.h"

#include <windows.h>

namespace lumbrix_check::win32 {

namespace {

struct RootName {
    lumbrix::RegKey key;
    const char* name;
};
constexpr RootName kRootNames[] = {
    {lumbrix::kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},     {lumbrix::kHkeyCurrentUser, "HKEY_CURRENT_USER"},
    {lumbrix::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},   {lumbrix::kHkeyUsers, "HKEY_USERS"},
    {lumbrix::kHkeyCurrentConfig, "HKEY_CURRENT_CONFIG"}, {lumbrix::kHkeyDynData, "HKEY_DYN_DATA"},
};

HKEY ToHkey(lumbrix::RegKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

std::string Win32DryRunRegistry::PathOf(lumbrix::RegKey key) const {
    for (const RootName& root : kRootNames)
        if (root.key == key) return root.name;
    const auto it = m_paths.find(key);
    return it == m_paths.end() ? std::string("?") : it->second;
}

bool Win32DryRunRegistry::OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) {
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
    if (::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    const std::string path = PathOf(key);
    m_deletions.push_back(
        DryRunDeletion{"value " + path + "\\" + (name.empty() ? "(unnamed)" : name), "value", path, name});
    return true;
}

bool Win32DryRunRegistry::DeleteKey(lumbrix::RegKey key, const std::string& path) {
    HKEY target = nullptr;
    if (::RegOpenKeyExA(ToHkey(key), path.c_str(), 0, KEY_READ, &target) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    const LONG status = ::RegQueryInfoKeyA(target, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(target);
    if (status != ERROR_SUCCESS || subkeys != 0) return false;
    std::string full = PathOf(key);
    if (!path.empty()) full += "\\" + path;
    m_deletions.push_back(DryRunDeletion{"key " + full, "key", full, ""});
    // The key stays: report no deletion, so a walk does not step back onto it.
    return false;
}

void Win32DryRunRegistry::CloseKey(lumbrix::RegKey key) {
    m_paths.erase(key);
    m_registry.CloseKey(key);
}

}  // namespace lumbrix_check::win32
