#pragma once
// The ProfileReader port over GetPrivateProfileStringA / GetPrivateProfileIntA.
#include "lumbrix/core/profile_reader.h"

namespace lumbrix::win32 {

class Win32ProfileReader : public lumbrix::ProfileReader {
public:
    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override;
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override;
    // GetFileAttributesExA: the size it reports.
    std::uint64_t FileBytes(const std::string& file) override;
};

}  // namespace lumbrix::win32
