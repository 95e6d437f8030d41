#pragma once
// A configuration file read as the platform's profile functions read it
// (GetPrivateProfileStringA / GetPrivateProfileIntA as Wine implements them),
// without the platform: for checking a Lumbrix.dat where Lumbrix does not run,
// and to know on which line each section and key stands.
//
// The file is taken in a single-byte ANSI code page, byte for byte:
// - lines end at '\n' or '\r' (so CR, LF and CR LF all end one); blanks
//   (space, tab, VT, FF, ^Z) around a line go;
// - a line that starts with '[' and holds a ']' starts a section named by
//   what stands between the '[' and the last ']', trimmed of blanks;
// - any other line is a key: the name up to the first '=' (blanks before the
//   '=' go), the value after it (blanks after the '=' go); a line without '='
//   is a key without a value, which reads as missing. ';' has no meaning.
// - keys before the first section belong to a section with the empty name;
// - names are found without regard to the case of A-Z alone (0xC9 and 0xE9,
//   E acute in code page 1252, are two names: common::EqualNoAsciiCase), the
//   first section of a name and the first key of a name in it win; the names
//   asked for are trimmed of blanks first;
// - one pair of enclosing quotes (' or ") is dropped from a value, the value
//   is cut to the buffer size - 1 (see CopyProfileValue for the exact rule).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lumbrix/core/profile_reader.h"
#include "work_budget.h"

namespace lumbrix_analysis {

// Files larger than this are not read (no real configuration file comes near).
inline constexpr std::size_t kMaxProfileBytes = 4 * 1024 * 1024;

enum class ProfileEncoding {
    Ansi,     // no byte-order mark: read byte for byte
    Utf8Bom,  // starts with EF BB BF: the platform converts the text from UTF-8
    Utf16,    // starts with FF FE or FE FF: the platform reads UTF-16
};

struct ProfileKey {
    std::string name;
    std::optional<std::string> value;  // nothing: a line without '='
    int line = 0;                      // 1-based
};

struct ProfileSection {
    std::string name;
    int line = 0;  // 0: the nameless part before the first section
    std::vector<ProfileKey> keys;
};

class ProfileText {
public:
    // Parses `bytes` (the whole file).
    explicit ProfileText(std::string_view bytes);

    ProfileEncoding Encoding() const { return m_encoding; }
    // The size of the file as given, before any cut.
    std::uint64_t Bytes() const { return m_bytes; }
    // Every section in file order; the first is the nameless one.
    const std::vector<ProfileSection>& Sections() const { return m_sections; }

    // The section the platform finds for `name`, or null.
    const ProfileSection* FindSection(std::string_view name) const;
    // The key the platform finds, or null (a key without a value included).
    const ProfileKey* FindKey(std::string_view section, std::string_view key) const;

    // What GetPrivateProfileStringA gives into a buffer of `bufferSize`.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultText,
                          std::size_t bufferSize) const;
    // What GetPrivateProfileIntA gives.
    std::int32_t GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // From now on every look-up (the ones above, and the reads of a reader
    // holding a copy of this text) spends one step of `budget` per entry it
    // compares with the name asked for; null: no budget. Sections and keys
    // are found through an index by folded name, so a look-up compares one
    // entry (of a section, and of a key in it) however large the file is.
    void ChargeLookupsTo(WorkBudget* budget) { m_budget = budget; }

private:
    void Charge(std::size_t steps) const {
        if (m_budget != nullptr) m_budget->Spend(steps);
    }

    // Folded name -> position of the first section or key of that name (the
    // one the platform finds), built once with the text.
    using NameIndex = std::unordered_map<std::string, std::size_t>;

    ProfileEncoding m_encoding = ProfileEncoding::Ansi;
    std::uint64_t m_bytes = 0;
    std::vector<ProfileSection> m_sections;
    NameIndex m_sectionIndex;
    std::unordered_map<std::size_t, NameIndex> m_keyIndex;  // position of a section with keys -> its keys
    WorkBudget* m_budget = nullptr;
};

// A value copied into a buffer of `bufferSize` as the platform copies it:
// with `stripQuotes`, a leading ' or " is dropped when the value ends with the
// same character, then the value is cut to bufferSize - 1 characters, and the
// closing quote is dropped only when the cut kept it or stopped just short of
// it (then one more character goes, as the platform does).
std::string CopyProfileValue(std::string_view value, std::size_t bufferSize, bool stripQuotes);

// A text read as an integer the way the platform's profile reader does:
// leading blanks and control characters skipped, an optional sign, a 0x / 0o
// / 0b prefix, digits up to the first other character; wraps at 32 bits.
std::int32_t ProfileInteger(std::string_view text);

// The same reading, with where it stopped: the digits it took (none: the
// text is no number, and reads as 0) and the length of the text it used.
struct ProfileIntegerText {
    std::int32_t value = 0;
    std::size_t digits = 0;
    std::size_t used = 0;
};
ProfileIntegerText ParseProfileInteger(std::string_view text);

// The ProfileReader port over files held in memory, keyed by the path they
// are asked for with; a path that was not added reads as a missing file.
class ProfileTextReader : public lumbrix::ProfileReader {
public:
    void AddFile(const std::string& path, ProfileText text);
    // A text shared with its owner (a large file is held once).
    void AddFile(const std::string& path, std::shared_ptr<const ProfileText> text);
    const ProfileText* File(const std::string& path) const;

    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override;
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override;
    // The size of the text added for `file`; 0 for one never added.
    std::uint64_t FileBytes(const std::string& file) override;

private:
    std::map<std::string, std::shared_ptr<const ProfileText>> m_files;
};

}  // namespace lumbrix_analysis
