#include "profile_reader_win32.h"

#include <windows.h>

#include <vector>

namespace lumbrix::win32 {

std::string Win32ProfileReader::GetString(const std::string& file, const std::string& section,
                                          const std::string& key, const std::string& defaultText,
                                          std::size_t bufferSize) {
    if (bufferSize == 0) return std::string();
    std::vector<char> buffer(bufferSize, '\0');
    const DWORD length =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultText.c_str(), buffer.data(),
                                   static_cast<DWORD>(bufferSize), file.c_str());
    return std::string(buffer.data(), length < bufferSize ? length : bufferSize - 1);
}

std::int32_t Win32ProfileReader::GetInt(const std::string& file, const std::string& section,
                                        const std::string& key, std::int32_t defaultValue) {
    const UINT value = ::GetPrivateProfileIntA(section.c_str(), key.c_str(), defaultValue, file.c_str());
    return static_cast<std::int32_t>(value);
}

std::uint64_t Win32ProfileReader::FileBytes(const std::string& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace lumbrix::win32
