#pragma once
// Port: finding a top-level window by its title and asking it to close.
// On Windows: FindWindowA(NULL, title) and PostMessageA(window, WM_CLOSE, 0, 0).
#include <cstdint>
#include <string>

namespace lumbrix {

// A window the finder found; borrowed, never owned or destroyed. A type of
// its own, so that neither a number nor another port's handle passes for one.
enum class WindowHandle : std::uintptr_t {};
inline constexpr WindowHandle kNoWindow{};

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // The first top-level window of any class titled exactly `title`, or kNoWindow.
    virtual WindowHandle FindTopLevel(const std::string& title) = 0;
    // Queues WM_CLOSE (both parameters 0) to `window`; does not wait.
    virtual void PostClose(WindowHandle window) = 0;
};

}  // namespace lumbrix
