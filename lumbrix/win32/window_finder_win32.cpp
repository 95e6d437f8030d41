#include "window_finder_win32.h"

#include <windows.h>

#include <cstdint>

namespace lumbrix::win32 {

namespace {
// The one pair of conversions between the core's window values and the
// platform's windows.
static_assert(sizeof(lumbrix::WindowHandle) == sizeof(HWND), "a WindowHandle holds an HWND");
HWND ToHwnd(lumbrix::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}
lumbrix::WindowHandle FromHwnd(HWND window) {
    return static_cast<lumbrix::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}
}  // namespace

lumbrix::WindowHandle Win32WindowFinder::FindTopLevel(const std::string& title) {
    return FromHwnd(::FindWindowA(nullptr, title.c_str()));
}

void Win32WindowFinder::PostClose(lumbrix::WindowHandle window) {
    ::PostMessageA(ToHwnd(window), WM_CLOSE, 0, 0);
}

}  // namespace lumbrix::win32
