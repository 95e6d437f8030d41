#include "registry_inspector_win32.h"

#include <windows.h>

#include "common/win32/unique_hkey.h"
#include "lumbrix/win32/reg_key_win32.h"

namespace lumbrix_check::win32 {

using lumbrix::win32::ToHkey;

bool Win32RegistryInspector::ValueExists(lumbrix::RegKey key, const std::string& name) {
    return ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool Win32RegistryInspector::SubkeyCount(lumbrix::RegKey key, const std::string& path, std::uint32_t& count) {
    common::win32::UniqueHkey target;
    HKEY raw = nullptr;
    if (common::win32::Adopt(::RegOpenKeyExA(ToHkey(key), path.c_str(), 0, KEY_READ, &raw), raw, target) !=
        ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0;
    if (::RegQueryInfoKeyA(target.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    count = subkeys;
    return true;
}

}  // namespace lumbrix_check::win32
