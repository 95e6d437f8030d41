#pragma once
// Runs one step where a failure has nowhere left to go: a run that is being
// abandoned, an output that may fail alone, a program that is ending after a
// throw. Whatever the step throws (the platform, an allocation) is dropped,
// so that the steps after it still run; it leaves a trace where the platform
// offers one, for whoever looks (the programs write no log of their own).
#include <cstddef>
#include <exception>

namespace common {

// "<step> failed, dropped: <what>", cut to `size` - 1 characters and
// terminated (nothing when `size` is 0). Returns the characters written.
std::size_t FormatDroppedFailure(char* out, std::size_t size, const char* step, const char* what) noexcept;

// Leaves that line where the platform's traces go: on Windows the debugger's
// output (OutputDebugStringA, which a debugger or DebugView shows and costs
// nothing when none listens); natively, where only the tests and the fuzzers
// run, nowhere.
void TraceDroppedFailure(const char* step, const char* what) noexcept;

// True when `step` returned, false when it threw; `name` says what the step
// was in the trace.
template <typename Step>
bool Attempt(const char* name, Step step) noexcept {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        TraceDroppedFailure(name, e.what());
    } catch (...) {
        TraceDroppedFailure(name, "an exception of no standard type");
    }
    return false;
}

}  // namespace common
