#include <windows.h>

#include "common/attempt.h"

namespace common {

void TraceDroppedFailure(const char* step, const char* what) noexcept {
    char line[512];
    const std::size_t length = FormatDroppedFailure(line, sizeof(line) - 1, step, what);
    line[length] = '\n';
    line[length + 1] = '\0';
    ::OutputDebugStringA(line);
}

}  // namespace common
