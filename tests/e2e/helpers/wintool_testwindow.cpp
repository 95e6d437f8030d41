// wintool testwindow: a window with a known menu and controls that prints
// what reaches it (commands, keys, system commands) until it is closed. The
// harness's own tests drive wintool against it.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "wintool_commands.h"

namespace wintool {

namespace testwindow {

enum : int {
    kMenuEnabled = 1001,
    kMenuDisabled = 1002,
    kMenuGrayed = 1003,
    kEdit = 2001,
    kButton = 2002,
    kLabel = 2003,
};

void Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Report("command %u %u", LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_SYSCOMMAND:
            Report("syscommand 0x%llx", static_cast<unsigned long long>(wParam & 0xFFF0));
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_CLOSE:
            Report("close");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace testwindow

int CmdTestwindow(Args args) {
    using namespace testwindow;
    Need(args, 1, "testwindow TITLE");
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "WintoolTestWindow";
    if (!RegisterClassA(&wc)) Fail(4, "RegisterClass failed (%lu)", GetLastError());
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kMenuEnabled, "&Enabled");
    AppendMenuA(file, MF_STRING | MF_DISABLED, kMenuDisabled, "&Disabled");
    AppendMenuA(file, MF_STRING | MF_GRAYED, kMenuGrayed, "&Grayed");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, args[0].c_str(), WS_OVERLAPPEDWINDOW, 40, 30, 500, 400,
                                nullptr, bar, instance, nullptr);
    if (!hwnd) Fail(4, "CreateWindow failed (%lu)", GetLastError());
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    lines += "last";
    auto child = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    child("EDIT", lines.c_str(), WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, kEdit, 10, 10, 300,
          200);
    child("BUTTON", "Press", BS_PUSHBUTTON, kButton, 320, 10, 100, 30);
    child("STATIC", "Label text", 0, kLabel, 320, 50, 150, 20);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetFocus(hwnd);
    Report("ready 0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hwnd)));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Keys are seen in the loop, as accelerators are, whichever control has the focus.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam != VK_CONTROL &&
            msg.wParam != VK_MENU && msg.wParam != VK_SHIFT) {
            Report("key %u ctrl=%d alt=%d shift=%d", static_cast<unsigned>(msg.wParam),
                   (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 0, (GetKeyState(VK_MENU) & 0x8000) ? 1 : 0,
                   (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

}  // namespace wintool
