#pragma once
// Port: the private-profile (INI file) reader.
// On Windows: GetPrivateProfileStringA and GetPrivateProfileIntA.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumbrix {

class ProfileReader {
public:
    virtual ~ProfileReader() = default;

    // The text of `key` in `section` of the file at `file`, read as into a
    // buffer of `bufferSize` bytes: cut to bufferSize - 1 characters (the
    // empty text for a size of 0). `defaultText`, cut the same way, when the
    // file, the section or the key is missing. Section and key names are
    // compared without regard to case.
    virtual std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                                  const std::string& defaultText, std::size_t bufferSize) = 0;

    // The integer value of `key`, as the platform reads it (Wine: leading
    // blanks skipped, an optional sign, digits up to the first other
    // character, a 0x prefix for hex; "12abc" reads 12, "abc" 0, "-1" -1).
    // `defaultValue` when the file, the section or the key is missing or the
    // value is empty.
    virtual std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                                std::int32_t defaultValue) = 0;

    // The size in bytes of the file at `file`; 0 when it is missing or cannot
    // be asked. (The platform looks through the file's entries for every
    // read, so a read of a larger file costs more.)
    virtual std::uint64_t FileBytes(const std::string& file) = 0;
};

}  // namespace lumbrix
