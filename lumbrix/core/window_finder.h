#pragma once
// Ports of the closing of the group's window: finding a top-level window by
// its title and asking it to close, and the clock that bounds the wait for it.
#include <cstdint>
#include <string>

namespace lumbrix {

using WindowHandle = std::uintptr_t;  // 0: none

// On Windows: FindWindowA(NULL, title) and PostMessageA(window, WM_CLOSE, 0, 0).
class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // The first top-level window of any class titled exactly `title`, or 0.
    virtual WindowHandle FindTopLevel(const std::string& title) = 0;
    // Queues WM_CLOSE (both parameters 0) to `window`; does not wait.
    virtual void PostClose(WindowHandle window) = 0;
};

// On Windows: GetTickCount64 and Sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

}  // namespace lumbrix
