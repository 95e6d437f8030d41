#pragma once
// What the Lumbrix harnesses require of every Program Manager command text:
// one command, whole. Brackets are counted by characters of the code page
// (the second byte of a double-byte character is never a bracket).
#include <cstddef>
#include <string_view>

#include "lumbrix/core/code_page.h"
#include "lumbrix/core/progman_link.h"

namespace fuzz {

// True when `text` fits the command buffer with its terminator, starts with
// '[', ends with ']' and holds exactly one of each.
inline bool IsOneWholeCommand(const lumbrix::CodePage& codePage, std::string_view text) {
    if (text.size() + 1 > lumbrix::kCommandBufferSize || text.size() < 2) return false;
    if (text.front() != '[' || text.back() != ']') return false;
    int opening = 0;
    int closing = 0;
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += lumbrix::CharLength(codePage, text, pos)) {
        opening += text[pos] == '[' ? 1 : 0;
        closing += text[pos] == ']' ? 1 : 0;
        last = pos;
    }
    // The final ']' must be a character of its own, not the tail of one.
    return opening == 1 && closing == 1 && last == text.size() - 1;
}

}  // namespace fuzz
