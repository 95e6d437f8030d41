#pragma once
// The one way text goes into a fixed-size, zero-terminated field: never a
// byte past the field, always terminated. What happens to a text that does
// not fit whole is the caller's choice, named at the call.
#include <cstddef>
#include <string_view>

namespace common {

enum class IfTooLong {
    Cut,             // keep as much as fits: the first capacity - 1 characters
    LeaveUntouched,  // copy nothing: the field keeps the text it held
    Empty,           // copy nothing: the field holds the empty text
};

// Copies `text` followed by `suffix` into field[capacity] with a terminating
// zero. True when both fitted whole; otherwise the field is as `ifTooLong`
// says. A field of capacity 0 (or none) is never written.
bool CopyToField(char* field, std::size_t capacity, std::string_view text, IfTooLong ifTooLong,
                 std::string_view suffix = {});

template <std::size_t N>
bool CopyToField(char (&field)[N], std::string_view text, IfTooLong ifTooLong, std::string_view suffix = {}) {
    return CopyToField(field, N, text, ifTooLong, suffix);
}

// The text of a field up to its terminator (or its whole size, if it has none).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

}  // namespace common
