#pragma once
// In-memory private-profile files that read as GetPrivateProfileStringA and
// GetPrivateProfileIntA do under Wine 8 (checked there): section and key names
// without regard to case, the first of duplicate sections or keys wins, blanks
// around keys and values dropped, one pair of enclosing quotes dropped, texts
// cut to the buffer size - 1, the default (cut the same way) when the file,
// section or key is missing. Integers: the text read into 30 characters; empty
// gives the default; else leading blanks, a sign, 0x/0o/0b prefixes, digits up
// to the first other character ("12abc" 12, "abc" 0, "-1" -1).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "profile_reader.h"

namespace lumbrix_test {

class FakeProfile : public lumbrix::ProfileReader {
public:
    // Adds (or replaces) the file at `path` with the INI text `content`.
    void SetFile(const std::string& path, const std::string& content);

    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override;
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override;

    // The length of the text SetFile was given; 0 for a file never set.
    std::uint64_t FileBytes(const std::string& file) override;

    // Every read, as "file|section|key", in order.
    const std::vector<std::string>& Reads() const { return m_reads; }
    void ClearReads() { m_reads.clear(); }

private:
    using Section = std::vector<std::pair<std::string, std::string>>;
    using File = std::vector<std::pair<std::string, Section>>;
    const std::string* Find(const std::string& file, const std::string& section,
                            const std::string& key) const;

    std::map<std::string, File> m_files;
    std::map<std::string, std::uint64_t> m_sizes;
    std::vector<std::string> m_reads;
};

}  // namespace lumbrix_test
