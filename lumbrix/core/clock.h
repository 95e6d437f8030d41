#pragma once
// Port: the clock that bounds the wait for the group's window.
// On Windows: GetTickCount64 and Sleep.
#include <cstdint>

namespace lumbrix {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual std::uint64_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

}  // namespace lumbrix
