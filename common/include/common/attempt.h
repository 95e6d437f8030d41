#pragma once
// Runs one step where a failure has nowhere left to go: a run that is being
// abandoned, an output that may fail alone, a program that is ending after a
// throw. Whatever the step throws (the platform, an allocation) is dropped,
// so that the steps after it still run.

namespace common {

// True when `step` returned, false when it threw.
template <typename Step>
bool Attempt(Step step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace common
