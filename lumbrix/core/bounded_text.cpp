/*
 * Copies with memmove, so the text may overlap the buffer it goes into.
 */
#include "bounded_text.h"

#include <cstring>

namespace lumbrix {

bool CopyText(char* buffer, std::size_t size, std::string_view text, Overflow overflow) {
    if (buffer == nullptr || size == 0) return false;
    // Strictly less, to leave room for the terminator: with size 4, "abcd" becomes "abc" or,
    // refused, empty.
    const bool fits = text.size() < size;
    std::size_t count = text.size();
    if (!fits) count = overflow == Overflow::Cut ? size - 1 : 0;
    if (count > 0) std::memmove(buffer, text.data(), count);
    buffer[count] = '\0';
    return fits;
}

}  // namespace lumbrix
