#include "registry_inspector_win32.h"

#include <windows.h>

#include "common/win32/unique_hkey.h"
#include "reg_key_win32.h"

namespace lumbrix_check::win32 {

using lumbrix::win32::ToHkey;

bool Win32RegistryInspector::ValueExists(lumbrix::RegKey key, const std::string& name) {
    return ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool Win32RegistryInspector::SubkeyNames(lumbrix::RegKey key, const std::string& path,
                                         std::vector<std::string>& names) {
    names.clear();
    common::win32::UniqueHkey target;
    HKEY raw = nullptr;
    if (common::win32::Adopt(::RegOpenKeyExA(ToHkey(key), path.c_str(), 0, KEY_READ, &raw), raw, target) !=
        ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    if (::RegQueryInfoKeyA(target.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        char name[lumbrix::kRegBufferSize];
        DWORD size = sizeof name;
        if (::RegEnumKeyExA(target.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return false;
        names.emplace_back(name, size);
    }
    return true;
}

}  // namespace lumbrix_check::win32
