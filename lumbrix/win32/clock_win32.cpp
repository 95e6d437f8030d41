#include "clock_win32.h"

#include <windows.h>

namespace lumbrix::win32 {

std::uint64_t Win32Clock::NowMs() { return ::GetTickCount64(); }

void Win32Clock::SleepMs(std::uint32_t ms) { ::Sleep(ms); }

}  // namespace lumbrix::win32
