#pragma once
// Port: the system's ANSI code page, as far as splitting texts by characters
// needs it. Under a double-byte code page a character is a lead byte and the
// byte after it; that second byte may have any value from 0x40 up, so it can
// look like ',' '[' or ']' and must never be taken for one.
// On Windows: IsDBCSLeadByte.
#include <cstddef>
#include <string_view>

namespace lumbrix {

class CodePage {
public:
    virtual ~CodePage() = default;
    // True when `byte` starts a two-byte character.
    virtual bool IsLeadByte(unsigned char byte) const = 0;
};

// A single-byte code page such as 1252: every byte is a character.
class SingleByteCodePage : public CodePage {
public:
    bool IsLeadByte(unsigned char) const override { return false; }
};

// Code page 932 (Shift-JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
class ShiftJisCodePage : public CodePage {
public:
    bool IsLeadByte(unsigned char byte) const override {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
};

// Length in bytes of the character at `pos` of `text`: 2 for a lead byte
// followed by another byte, otherwise 1 (a lead byte at the very end of the
// text stands alone, as the platform's CharNext treats it).
inline std::size_t CharLength(const CodePage& codePage, std::string_view text, std::size_t pos) {
    return codePage.IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Index of the first character of `text` that is one of `set`, by
// characters; npos when there is none.
std::size_t FindFirstOf(const CodePage& codePage, std::string_view text, std::string_view set);

}  // namespace lumbrix
