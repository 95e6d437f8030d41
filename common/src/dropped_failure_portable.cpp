#include "common/attempt.h"

namespace common {

// Natively only the tests and the fuzzers run: they see the result.
void TraceDroppedFailure(const char*, const char*) noexcept {}

}  // namespace common
