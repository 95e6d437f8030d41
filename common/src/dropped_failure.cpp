#include <cstddef>
#include <cstring>

#include "common/attempt.h"

namespace common {

namespace {
// Appends `text` to `out` while it has room for it and the terminator.
void Append(char* out, std::size_t size, std::size_t& used, const char* text) {
    for (; *text != '\0' && used + 1 < size; ++text) out[used++] = *text;
}
}  // namespace

std::size_t FormatDroppedFailure(char* out, std::size_t size, const char* step, const char* what) noexcept {
    if (size == 0) return 0;
    std::size_t used = 0;
    Append(out, size, used, step != nullptr ? step : "a step");
    Append(out, size, used, " failed, dropped: ");
    Append(out, size, used, what != nullptr ? what : "");
    out[used] = '\0';
    return used;
}

}  // namespace common
