/*
 * Reads one registry key, with its values and the names of its direct subkeys, for the deletion
 * record. ReadKey splits the path into root and rest, opens the key for reading, checks its sizes
 * against the caller's limits and only then enumerates. An error makes the whole key fail with a
 * reason, and the lists may then be partly filled, so a caller has to go by the return value.
 */
#include "record_source_win32.h"

#include <windows.h>

#include "common/registry_root.h"
#include "common/win32/registry_root_win32.h"
#include "common/win32/unique_hkey.h"

namespace lumbrix_check::win32 {

namespace {

std::string ErrorText(LONG status) { return "error " + std::to_string(status); }

}  // namespace

// Converts in two calls, the first only for the length. Empty text returns early because the
// platform function fails on a length of zero, and a failed conversion also gives an empty result.
std::u16string Win32RecordSource::Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return std::u16string(wide.begin(), wide.end());
}

bool Win32RecordSource::ReadKey(const std::string& path, std::size_t maxValues, std::size_t maxData,
                                std::vector<lumbrix_analysis::RecordedValue>& values,
                                std::vector<std::string>& subkeys, std::string& why) {
    values.clear();
    subkeys.clear();
    const std::size_t slash = path.find('\\');
    const auto root = common::RegistryRootFromName(std::string_view(path).substr(0, slash));
    if (!root) {
        why = "no registry root";
        return false;
    }
    // A path without a backslash names the root itself, and the rest is then empty. "ROOT\A\B"
    // splits into "ROOT" and "A\B".
    const std::string below = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    common::win32::UniqueHkey key;
    HKEY raw = nullptr;
    LONG status = common::win32::Adopt(
        ::RegOpenKeyExA(common::win32::RootHkey(*root), below.c_str(), 0, KEY_READ, &raw), raw, key);
    if (status != ERROR_SUCCESS) {
        why = ErrorText(status);
        return false;
    }
    DWORD subkeyCount = 0, maxSubkey = 0, valueCount = 0, maxName = 0, maxValue = 0;
    status = ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeyCount, &maxSubkey, nullptr,
                                &valueCount, &maxName, &maxValue, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
        why = ErrorText(status);
        return false;
    }
    // Too many values, or one too large, refuses the key instead of cutting it, since a shortened
    // record could not restore it.
    if (valueCount > maxValues) {
        why = std::to_string(valueCount) + " values, more than " + std::to_string(maxValues);
        return false;
    }
    if (maxValue > maxData) {
        why = "a value of " + std::to_string(maxValue) + " bytes, more than " + std::to_string(maxData);
        return false;
    }
    // Names are at most 16383 characters; the counts above bound the loops.
    std::wstring name(16384, L'\0');
    // Sized for the largest value the key reported; the two extra bytes keep the buffer from being
    // empty when maxValue is 0.
    std::vector<BYTE> data(maxValue + 2);
    for (DWORD i = 0; i < valueCount; ++i) {
        // Both sizes go in as room and come back as lengths, so they are set again for each value;
        // otherwise a short value would shrink the room for the next.
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        status = ::RegEnumValueW(key.Get(), i, &name[0], &nameSize, nullptr, &type, data.data(), &dataSize);
        if (status != ERROR_SUCCESS) {
            why = "value " + std::to_string(i) + ": " + ErrorText(status);
            return false;
        }
        lumbrix_analysis::RecordedValue value;
        value.name.assign(name.begin(), name.begin() + nameSize);
        value.type = type;
        value.data.assign(data.begin(), data.begin() + dataSize);
        values.push_back(std::move(value));
    }
    // Subkeys by the A function, as Lumbrix enumerates them: a name it cannot
    // read is one it cannot delete below either.
    char subkey[256];
    for (DWORD i = 0; i < subkeyCount; ++i) {
        DWORD size = sizeof subkey;
        status = ::RegEnumKeyExA(key.Get(), i, subkey, &size, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            why = "subkey " + std::to_string(i) + ": " + ErrorText(status);
            return false;
        }
        // The size that comes back leaves out the terminating null, so exactly the name is copied.
        subkeys.emplace_back(subkey, size);
    }
    return true;
}

}  // namespace lumbrix_check::win32
