#pragma once
// The window, clock and code-page ports over user32 and kernel32.
#include <windows.h>

#include "code_page.h"
#include "window_finder.h"

namespace lumbrix::win32 {

class Win32WindowFinder : public lumbrix::WindowFinder {
public:
    lumbrix::WindowHandle FindTopLevel(const std::string& title) override;
    void PostClose(lumbrix::WindowHandle window) override;
};

class Win32Clock : public lumbrix::Clock {
public:
    std::uint64_t NowMs() override { return ::GetTickCount64(); }
    void SleepMs(std::uint32_t ms) override { ::Sleep(ms); }
};

// The system's ANSI code page.
class Win32AnsiCodePage : public lumbrix::CodePage {
public:
    bool IsLeadByte(unsigned char byte) const override { return ::IsDBCSLeadByte(byte) != FALSE; }
};

}  // namespace lumbrix::win32
