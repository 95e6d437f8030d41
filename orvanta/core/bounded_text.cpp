#include "bounded_text.h"

#include <cstring>

namespace orvanta {

bool CopyToField(char* dst, std::size_t capacity, std::string_view first, std::string_view second,
                 Overflow mode) {
    if (capacity == 0) return false;
    const bool fits = first.size() < capacity && second.size() < capacity - first.size();
    if (!fits && mode == Overflow::Refuse) return false;
    const std::size_t room = capacity - 1;
    const std::size_t n1 = first.size() < room ? first.size() : room;
    const std::size_t n2 = second.size() < room - n1 ? second.size() : room - n1;
    if (n1 != 0) std::memmove(dst, first.data(), n1);
    if (n2 != 0) std::memmove(dst + n1, second.data(), n2);
    dst[n1 + n2] = '\0';
    return fits;
}

}  // namespace orvanta
