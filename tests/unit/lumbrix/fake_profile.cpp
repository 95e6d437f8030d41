#include "fake_profile.h"

namespace lumbrix_test {

void FakeProfile::SetFile(const std::string& path, const std::string& content) {
    m_files.AddFile(path, lumbrix_analysis::ProfileText(content));
}

std::uint64_t FakeProfile::FileBytes(const std::string& file) { return m_files.FileBytes(file); }

std::string FakeProfile::GetString(const std::string& file, const std::string& section,
                                   const std::string& key, const std::string& defaultText,
                                   std::size_t bufferSize) {
    m_reads.push_back(file + "|" + section + "|" + key);
    return m_files.GetString(file, section, key, defaultText, bufferSize);
}

std::int32_t FakeProfile::GetInt(const std::string& file, const std::string& section, const std::string& key,
                                 std::int32_t defaultValue) {
    m_reads.push_back(file + "|" + section + "|" + key);
    return m_files.GetInt(file, section, key, defaultValue);
}

}  // namespace lumbrix_test
