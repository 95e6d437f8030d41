#pragma once
// UTF-8 as orvanta-result holds its texts: the names a user gives (a path, a
// key, a machine) are written into its JSON and XML as the characters they
// are, never re-read in a code page. Bytes that form no valid UTF-8 sequence
// stand for themselves only as U+FFFD, so every output stays valid whatever
// the bytes were.
#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at text[at], and `at` moved past it. A byte that
// starts no valid sequence (a stray continuation byte, a cut or overlong
// sequence, a surrogate, beyond U+10FFFF) is U+FFFD and one byte long.
char32_t NextUtf8(std::string_view text, std::size_t& at);

// Appends the UTF-8 bytes of `c` (a Unicode scalar value).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace tools
