#include "fake_profile.h"

#include <cctype>

namespace lumbrix_test {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Cut(const std::string& text, std::size_t bufferSize) {
    if (bufferSize == 0) return std::string();
    return text.substr(0, bufferSize - 1);
}

}  // namespace

void FakeProfile::SetFile(const std::string& path, const std::string& content) {
    File file;
    Section* current = nullptr;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::string line = Trim(content.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const auto close = line.find(']');
            file.emplace_back(
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), Section());
            current = &file.back().second;
            continue;
        }
        if (current == nullptr) continue;
        const auto equals = line.find('=');
        std::string key = Trim(line.substr(0, equals));
        std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->emplace_back(key, value);
    }
    m_files[path] = std::move(file);
    m_sizes[path] = content.size();
}

std::uint64_t FakeProfile::FileBytes(const std::string& file) {
    const auto it = m_sizes.find(file);
    return it == m_sizes.end() ? 0 : it->second;
}

const std::string* FakeProfile::Find(const std::string& file, const std::string& section,
                                     const std::string& key) const {
    auto it = m_files.find(file);
    if (it == m_files.end()) return nullptr;
    for (const auto& [name, entries] : it->second) {
        if (!SameName(name, section)) continue;
        for (const auto& [entryKey, value] : entries) {
            if (SameName(entryKey, key)) return &value;
        }
        return nullptr;  // only the first section of that name is searched
    }
    return nullptr;
}

std::string FakeProfile::GetString(const std::string& file, const std::string& section,
                                   const std::string& key, const std::string& defaultText,
                                   std::size_t bufferSize) {
    m_reads.push_back(file + "|" + section + "|" + key);
    const std::string* value = Find(file, section, key);
    return Cut(value != nullptr ? *value : defaultText, bufferSize);
}

std::int32_t FakeProfile::GetInt(const std::string& file, const std::string& section, const std::string& key,
                                 std::int32_t defaultValue) {
    m_reads.push_back(file + "|" + section + "|" + key);
    const std::string* found = Find(file, section, key);
    const std::string text = found != nullptr ? Cut(*found, 30) : std::string();
    if (text.empty()) return defaultValue;

    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        const char prefix = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        if (prefix == 'x') base = 16;
        if (prefix == 'o') base = 8;
        if (prefix == 'b') base = 2;
        if (base != 10) i += 2;
    }
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            break;
        if (digit >= base) break;
        value = value * base + digit;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace lumbrix_test
