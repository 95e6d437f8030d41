#pragma once
// The WindowFinder port over FindWindowA and PostMessageA.
#include "lumbrix/core/window_finder.h"

namespace lumbrix::win32 {

class Win32WindowFinder : public lumbrix::WindowFinder {
public:
    lumbrix::WindowHandle FindTopLevel(const std::string& title) override;
    void PostClose(lumbrix::WindowHandle window) override;
};

}  // namespace lumbrix::win32
