#pragma once
// Port: finding a top-level window by its title and asking it to close.
// On Windows: FindWindowA(NULL, title) and PostMessageA(window, WM_CLOSE, 0, 0).
#include <cstdint>
#include <string>

namespace lumbrix {

// A window the finder found; borrowed, never owned or destroyed. 0: none.
using WindowHandle = std::uintptr_t;

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // The first top-level window of any class titled exactly `title`, or 0.
    virtual WindowHandle FindTopLevel(const std::string& title) = 0;
    // Queues WM_CLOSE (both parameters 0) to `window`; does not wait.
    virtual void PostClose(WindowHandle window) = 0;
};

}  // namespace lumbrix
