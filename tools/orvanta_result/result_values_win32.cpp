#include "result_values_win32.h"

#include <windows.h>

#include "tools/common/registry_view_win32.h"
#include "tools/common/wide_path_win32.h"
#include "common/win32/registry_root_win32.h"
#include "common/win32/unique_hkey.h"

namespace orvanta_result::win32 {

bool Win32ResultValues::Available(std::string&) const { return true; }

tools::RegistryView Win32ResultValues::View() const { return tools::ThisProcessRegistryView(); }

bool Win32ResultValues::Read(orvanta::RegistryRoot root, const std::string& subkey,
                             const std::vector<std::string>& names,
                             std::vector<std::optional<RegistryValueRead>>& values,
                             std::optional<std::int64_t>& lastWrite, std::string& why) {
    common::win32::UniqueHkey key;
    HKEY raw = nullptr;
    const LONG opened = common::win32::Adopt(
        ::RegOpenKeyExA(common::win32::RootHkey(root), subkey.c_str(), 0, KEY_QUERY_VALUE, &raw), raw, key);
    if (opened != ERROR_SUCCESS) {
        why = "the key cannot be opened (error " + std::to_string(opened) + ")";
        return false;
    }
    values.clear();
    lastWrite.reset();
    FILETIME written{};
    if (::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, &written) == ERROR_SUCCESS)
        lastWrite = tools::UnixSeconds(written);
    for (const std::string& name : names) {
        RegistryValueRead read;
        // A buffer a little larger than a DWORD tells a 4-byte value from a
        // longer one without reading the longer one.
        BYTE buffer[8] = {};
        DWORD type = 0;
        DWORD size = sizeof buffer;
        const LONG status = ::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, buffer, &size);
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
            values.emplace_back(std::nullopt);
            continue;
        }
        read.type = type;
        read.size = size;
        for (std::size_t i = 0; i < read.head.size() && i < size && i < sizeof buffer; ++i)
            read.head[i] = buffer[i];
        values.emplace_back(read);
    }
    return true;
}

}  // namespace orvanta_result::win32
