#include "profile_text.h"

#include <algorithm>

#include "common/case_fold.h"

namespace lumbrix_analysis {

namespace {

// The platform's blanks around lines, names and values.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x1a; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A name or value ends at a zero byte: the platform compares and copies them
// as terminated texts.
std::string UpToZero(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// A name as the index holds it: two names are the same to the platform when
// these forms are equal (A-Z folded; accented letters are not).
std::string Folded(std::string_view name) { return common::AsciiFoldedName(name); }

// UTF-16 text as single bytes: code units up to 0xFF as they are, others '?'.
std::string NarrowUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        text += hi == 0 ? static_cast<char>(lo) : '?';
    }
    return text;
}

}  // namespace

ProfileText::ProfileText(std::string_view bytes) : m_bytes(bytes.size()) {
    if (bytes.size() > kMaxProfileBytes) bytes = bytes.substr(0, kMaxProfileBytes);
    std::string converted;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        m_encoding = ProfileEncoding::Utf8Bom;
        bytes.remove_prefix(3);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        m_encoding = ProfileEncoding::Utf16;
        converted = NarrowUtf16(bytes.substr(2), bytes[0] == '\xFE');
        bytes = converted;
    }

    m_sections.push_back(ProfileSection{});
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = TrimBlanks(bytes.substr(start, end - start));
        // CR LF is one line break for the line numbers (an editor's count).
        start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        ++lineNumber;
        if (line.empty()) continue;

        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                m_sections.push_back(
                    ProfileSection{UpToZero(TrimBlanks(line.substr(1, close - 1))), lineNumber, {}});
                continue;
            }
        }
        ProfileKey key;
        key.line = lineNumber;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            key.name = UpToZero(line);
        } else {
            key.name = UpToZero(TrimBlanks(line.substr(0, equals)));
            key.value = UpToZero(TrimBlanks(line.substr(equals + 1)));
        }
        m_sections.back().keys.push_back(std::move(key));
    }

    // The first section and the first key of a name win: later ones are not
    // entered (try_emplace keeps what is there).
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        m_sectionIndex.try_emplace(Folded(m_sections[s].name), s);
        const std::vector<ProfileKey>& keys = m_sections[s].keys;
        if (keys.empty()) continue;
        NameIndex& index = m_keyIndex[s];
        for (std::size_t k = 0; k < keys.size(); ++k) index.try_emplace(Folded(keys[k].name), k);
    }
}

const ProfileSection* ProfileText::FindSection(std::string_view name) const {
    Charge(1);
    const auto found = m_sectionIndex.find(Folded(TrimBlanks(name)));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

const ProfileKey* ProfileText::FindKey(std::string_view section, std::string_view key) const {
    const ProfileSection* found = FindSection(section);
    if (found == nullptr) return nullptr;
    Charge(1);
    const auto keys = m_keyIndex.find(static_cast<std::size_t>(found - m_sections.data()));
    if (keys == m_keyIndex.end()) return nullptr;
    const auto entry = keys->second.find(Folded(TrimBlanks(key)));
    return entry == keys->second.end() ? nullptr : &found->keys[entry->second];
}

std::string CopyProfileValue(std::string_view value, std::size_t bufferSize, bool stripQuotes) {
    if (bufferSize == 0) return std::string();
    value = value.substr(0, value.find('\0'));
    bool quoted = false;
    if (stripQuotes && value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
        quoted = true;
        value.remove_prefix(1);
    }
    std::string copy(value.substr(0, bufferSize - 1));
    if (quoted && bufferSize >= value.size() && !copy.empty()) copy.pop_back();
    return copy;
}

std::string ProfileText::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultText, std::size_t bufferSize) const {
    // The platform drops trailing blanks (spaces only) of the default.
    while (!defaultText.empty() && defaultText.back() == ' ') defaultText.remove_suffix(1);
    if (key.empty()) return std::string();
    const ProfileKey* found = FindKey(section, key);
    const std::string_view text =
        found != nullptr && found->value ? std::string_view(*found->value) : defaultText;
    return CopyProfileValue(text, bufferSize, true);
}

std::int32_t ProfileText::GetInt(std::string_view section, std::string_view key,
                                 std::int32_t defaultValue) const {
    // Read as a text into 30 characters first.
    const std::string text = GetString(section, key, "", 30);
    if (text.empty()) return defaultValue;
    return ProfileInteger(text);
}

std::int32_t ProfileInteger(std::string_view text) { return ParseProfileInteger(text).value; }

ProfileIntegerText ParseProfileInteger(std::string_view text) {
    ProfileIntegerText parsed;
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        if (text[i + 1] == 'x') base = 16;
        if (text[i + 1] == 'o') base = 8;
        if (text[i + 1] == 'b') base = 2;
        if (base != 10) i += 2;
    }
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t digit = 36;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        if (c >= 'A' && c <= 'Z') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        if (c >= 'a' && c <= 'z') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        if (digit >= base) break;
        value = value * base + digit;
        ++parsed.digits;
    }
    if (negative) value = 0u - value;
    parsed.value = static_cast<std::int32_t>(value);
    parsed.used = i;
    return parsed;
}

void ProfileTextReader::AddFile(const std::string& path, ProfileText text) {
    AddFile(path, std::make_shared<const ProfileText>(std::move(text)));
}

void ProfileTextReader::AddFile(const std::string& path, std::shared_ptr<const ProfileText> text) {
    m_files.insert_or_assign(path, std::move(text));
}

const ProfileText* ProfileTextReader::File(const std::string& path) const {
    const auto it = m_files.find(path);
    return it == m_files.end() ? nullptr : it->second.get();
}

std::string ProfileTextReader::GetString(const std::string& file, const std::string& section,
                                         const std::string& key, const std::string& defaultText,
                                         std::size_t bufferSize) {
    const ProfileText* text = File(file);
    if (text == nullptr) {
        // No file: the default, cut, with its quotes.
        std::string_view fallback = defaultText;
        while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
        return CopyProfileValue(fallback, bufferSize, false);
    }
    return text->GetString(section, key, defaultText, bufferSize);
}

std::int32_t ProfileTextReader::GetInt(const std::string& file, const std::string& section,
                                       const std::string& key, std::int32_t defaultValue) {
    const ProfileText* text = File(file);
    return text == nullptr ? defaultValue : text->GetInt(section, key, defaultValue);
}

std::uint64_t ProfileTextReader::FileBytes(const std::string& file) {
    const ProfileText* text = File(file);
    return text == nullptr ? 0 : text->Bytes();
}

}  // namespace lumbrix_analysis
