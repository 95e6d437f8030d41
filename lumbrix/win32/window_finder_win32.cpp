#include "window_finder_win32.h"

#include <windows.h>

namespace lumbrix::win32 {

lumbrix::WindowHandle Win32WindowFinder::FindTopLevel(const std::string& title) {
    return reinterpret_cast<lumbrix::WindowHandle>(::FindWindowA(nullptr, title.c_str()));
}

void Win32WindowFinder::PostClose(lumbrix::WindowHandle window) {
    ::PostMessageA(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

}  // namespace lumbrix::win32
