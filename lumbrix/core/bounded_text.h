#pragma once
// The one way texts are copied into the fixed-size buffers of the set-up
// tool (group name, item fields, configuration path, command text): never a
// byte past the buffer, always terminated.
#include <cstddef>
#include <string_view>

namespace lumbrix {

enum class Overflow {
    Cut,     // keep what fits: the first size - 1 bytes
    Refuse,  // keep nothing: the buffer is left holding the empty text
};

// Copies `text` into `buffer` of `size` bytes (size > 0). True when the whole
// text fitted; otherwise the buffer holds what `overflow` says.
bool CopyText(char* buffer, std::size_t size, std::string_view text, Overflow overflow);

template <std::size_t N>
bool CopyText(char (&buffer)[N], std::string_view text, Overflow overflow) {
    return CopyText(buffer, N, text, overflow);
}

}  // namespace lumbrix
