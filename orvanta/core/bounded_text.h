#pragma once
// The one way text goes into a fixed-size, zero-terminated field: the whole
// text fits with its terminator, or the copy refuses (field untouched) or
// cuts (as much as fits), as the caller chooses.
#include <cstddef>
#include <string_view>

namespace orvanta {

enum class Overflow { Refuse, Cut };

// Copies `first` followed by `second` into dst[capacity] with a terminating
// zero. Returns false when it did not fit: with Refuse dst is untouched,
// with Cut dst holds the first capacity-1 characters.
bool CopyToField(char* dst, std::size_t capacity, std::string_view first, std::string_view second,
                 Overflow mode);

template <std::size_t N>
bool CopyToField(char (&dst)[N], std::string_view text, Overflow mode, std::string_view suffix = {}) {
    return CopyToField(dst, N, text, suffix, mode);
}

// The text of a field up to its terminator (or its size, if none).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

}  // namespace orvanta
