#include "registry_win32.h"

#include <windows.h>

#include "common/win32/registry_root_win32.h"
#include "reg_key_win32.h"

namespace lumbrix::win32 {

lumbrix::RegKey Win32Registry::Root(lumbrix::RegistryRoot root) {
    return FromHkey(common::win32::RootHkey(root));
}

bool Win32Registry::OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) {
    HKEY opened = nullptr;
    if (::RegOpenKeyA(ToHkey(key), path.c_str(), &opened) != ERROR_SUCCESS) return false;
    result = FromHkey(opened);
    return true;
}

bool Win32Registry::EnumKey(lumbrix::RegKey key, std::uint32_t index, std::string& name) {
    char buffer[lumbrix::kRegBufferSize];
    DWORD size = sizeof buffer;
    if (::RegEnumKeyExA(ToHkey(key), index, buffer, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
        return false;
    name.assign(buffer, size < sizeof buffer ? size : sizeof buffer - 1);
    return true;
}

bool Win32Registry::QueryValue(lumbrix::RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                               std::uint32_t& size) {
    DWORD length = size < buffer.size() ? size : static_cast<DWORD>(buffer.size());
    const LONG status =
        ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, buffer.data(), &length);
    size = length;
    return status == ERROR_SUCCESS;
}

bool Win32Registry::DeleteValue(lumbrix::RegKey key, const std::string& name) {
    return ::RegDeleteValueA(ToHkey(key), name.c_str()) == ERROR_SUCCESS;
}

bool Win32Registry::DeleteKey(lumbrix::RegKey key, const std::string& path) {
    return ::RegDeleteKeyA(ToHkey(key), path.c_str()) == ERROR_SUCCESS;
}

void Win32Registry::CloseKey(lumbrix::RegKey key) { ::RegCloseKey(ToHkey(key)); }

}  // namespace lumbrix::win32
