#pragma once
// In-memory private-profile files for the unit tests. They read through
// lumbrix-check's portable reader (ProfileText), the one model of
// GetPrivateProfileStringA / GetPrivateProfileIntA in the tree, which the
// end-to-end comparison pins against Wine's functions; the fake only adds
// what the tests look at: the files set and every read asked of them.
#include <cstdint>
#include <string>
#include <vector>

#include "lumbrix/core/profile_reader.h"
#include "tools/lumbrix_analysis/profile_text.h"

namespace lumbrix_test {

class FakeProfile : public lumbrix::ProfileReader {
public:
    // Adds (or replaces) the file at `path` with the bytes `content`.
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
    lumbrix_analysis::ProfileTextReader m_files;
    std::vector<std::string> m_reads;
};

}  // namespace lumbrix_test
