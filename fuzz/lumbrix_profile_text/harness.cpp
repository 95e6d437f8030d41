// The portable profile reader, held to what the platform's profile functions
// do (what the end-to-end differential test compares query by query): the
// input is a file, a zero byte, then queries, each a choice byte, a section,
// a key and a default separated by 0x01, and a buffer size byte.
//
// Besides the sanitizers' checks it requires that
//  - the section and the key a look-up finds are the first of their name in
//    file order, names compared trimmed and without regard to the case of A-Z
//    (common::EqualNoAsciiCase), as a scan of the file finds them; nothing when the scan
//    finds nothing;
//  - a text read is what the platform copies into a buffer of that size: the
//    value found (or the default, its trailing spaces dropped) with one pair
//    of quotes dropped, at most size - 1 characters, never past a zero byte;
//  - an integer read is the text read into 30 characters, as an integer, or
//    the default for an empty one;
//  - sections and keys carry the lines they stand on, in file order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/case_fold.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "tools/lumbrix_analysis/profile_text.h"

namespace {

using fuzz::Require;

bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x1a; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Names the same to the platform's profile functions: A-Z folded alone.
bool Same(std::string_view a, std::string_view b) { return common::EqualNoAsciiCase(a, b); }

// The platform's look-up: a scan of the file, the first of a name wins.
const lumbrix_analysis::ProfileSection* ScanSection(const lumbrix_analysis::ProfileText& text,
                                                    std::string_view name) {
    for (const lumbrix_analysis::ProfileSection& section : text.Sections())
        if (Same(section.name, Trim(name))) return &section;
    return nullptr;
}

const lumbrix_analysis::ProfileKey* ScanKey(const lumbrix_analysis::ProfileText& text,
                                            std::string_view section, std::string_view key) {
    const lumbrix_analysis::ProfileSection* found = ScanSection(text, section);
    if (found == nullptr) return nullptr;
    for (const lumbrix_analysis::ProfileKey& entry : found->keys)
        if (Same(entry.name, Trim(key))) return &entry;
    return nullptr;
}

// What the platform copies: quotes, then the cut.
std::string Copied(std::string_view value, std::size_t size) {
    if (size == 0) return std::string();
    value = value.substr(0, value.find('\0'));
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (quoted) value.remove_prefix(1);
    std::string copy(value.substr(0, size - 1));
    if (quoted && size >= value.size() && !copy.empty()) copy.pop_back();
    return copy;
}

// A name to ask for: one of the file's own (its case changed by the choice)
// or the query's text.
std::string Asked(std::uint8_t choice, std::string_view given, const std::vector<std::string>& names) {
    if (names.empty() || (choice & 0x80) == 0) return std::string(given);
    std::string name = names[(choice & 0x3f) % names.size()];
    if (choice & 0x40)
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string file(input.Token('\0'));
    const auto shared = std::make_shared<const lumbrix_analysis::ProfileText>(file);
    const lumbrix_analysis::ProfileText& text = *shared;

    // Lines: each entry on a line of its own, in file order, within the file.
    const std::size_t lineBreaks = file.size() + 1;
    int last = -1;
    std::vector<std::string> sectionNames;
    std::vector<std::string> keyNames;
    for (const lumbrix_analysis::ProfileSection& section : text.Sections()) {
        Require(section.line > last || (section.line == 0 && last == -1), "sections stand in file order");
        Require(static_cast<std::size_t>(section.line) <= lineBreaks,
                "a section stands on a line of the file");
        last = section.line;
        sectionNames.push_back(section.name);
        for (const lumbrix_analysis::ProfileKey& key : section.keys) {
            Require(key.line > last, "keys stand in file order, each on a line of its own");
            last = key.line;
            keyNames.push_back(key.name);
        }
    }

    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", shared);
    for (int q = 0; q < 64 && !input.Empty(); ++q) {
        const std::uint8_t choice = input.Byte();
        const std::string section = Asked(choice, input.Token('\x01'), sectionNames);
        const std::string key = Asked(input.Byte(), input.Token('\x01'), keyNames);
        const std::string defaultText(input.Token('\x01'));
        const std::size_t bufferSize = input.Byte() * ((choice & 1) ? 4u : 1u);

        const lumbrix_analysis::ProfileSection* section1 = text.FindSection(section);
        Require(section1 == ScanSection(text, section), "the section found is the first of its name");
        const lumbrix_analysis::ProfileKey* found = text.FindKey(section, key);
        Require(found == ScanKey(text, section, key),
                "the key found is the first of its name in that section");

        std::string_view fallback = defaultText;
        while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
        const std::string expected =
            key.empty() ? std::string()
                        : Copied(found != nullptr && found->value ? *found->value : fallback, bufferSize);
        const std::string got =
            reader.GetString("C:\\app\\Lumbrix.dat", section, key, defaultText, bufferSize);
        Require(got == expected, "a text reads as the platform copies it");
        Require(bufferSize == 0 ? got.empty() : got.size() <= bufferSize - 1, "a text fits its buffer");
        Require(got.find('\0') == std::string::npos, "a text ends at a zero byte");

        const std::int32_t defaultValue = static_cast<std::int32_t>(input.U32());
        const std::string asText = text.GetString(section, key, "", 30);
        const std::int32_t expectedInt =
            asText.empty() ? defaultValue : lumbrix_analysis::ProfileInteger(asText);
        Require(reader.GetInt("C:\\app\\Lumbrix.dat", section, key, defaultValue) == expectedInt,
                "an integer reads as its text in 30 characters");
    }
    return 0;
}
