/*
 * Searches text by whole characters, stepping over trail bytes unexamined.
 */
#include "code_page.h"

namespace lumbrix {

std::size_t FindFirstOf(const CodePage& codePage, std::string_view text, std::string_view set) {
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(codePage, text, pos)) {
        // Lead bytes are compared too, so `set` must hold single-byte characters.
        if (set.find(text[pos]) != std::string_view::npos) return pos;
    }
    return std::string_view::npos;
}

}  // namespace lumbrix
