// wintool menustate: how a window's menu shows a command. Wine keeps a menu in
// the process that owns it, so unless the menu is readable from here the state
// is read inside that process by wintool_hook.dll (wintool_hook_protocol.h).
#include <windows.h>

#include <cstdio>
#include <string>

#include "wintool_commands.h"
#include "wintool_hook_protocol.h"

namespace wintool {

namespace {

using namespace wintool_hook;

HOOKPROC LoadHook(HMODULE& module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dll(path, length < MAX_PATH ? length : 0);
    dll = dll.substr(0, dll.find_last_of("\\/") + 1) + kDllName;
    module = LoadLibraryA(dll.c_str());
    if (!module) Fail(4, "cannot load %s (%lu)", dll.c_str(), GetLastError());
    auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, kHookProcName)));
    if (!proc) Fail(4, "%s has no %s", dll.c_str(), kHookProcName);
    return proc;
}

// The state as the window's own thread reads it, or kNoMenu.
UINT AskWindowThread(HWND hwnd, UINT id, bool open) {
    HMODULE module = nullptr;
    HOOKPROC proc = LoadHook(module);
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc, module, thread);
    if (!hook) Fail(4, "cannot hook the window's thread (%lu)", GetLastError());
    const UINT query = RegisterWindowMessageA(kQueryMessage);
    const UINT token = (GetTickCount() & 0x7FFF) | 0x8000;
    UINT state = kNoSuchCommand;
    bool answered = false;
    if (PostMessageA(hwnd, query, id, static_cast<LPARAM>(token) | (open ? kOpenMenuFlag : 0))) {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < kMessageTimeoutMs) {
            if (FromProperty(GetPropA(hwnd, kTokenProperty)) == token) {
                state = FromProperty(GetPropA(hwnd, kStateProperty));
                answered = true;
                break;
            }
            Sleep(10);
        }
    }
    UnhookWindowsHookEx(hook);
    if (!answered)
        Fail(4, "the window's thread did not answer the menu query within %u ms (busy or blocked?)",
             kMessageTimeoutMs);
    return state;
}

}  // namespace

// --open: first send the window WM_INITMENUPOPUP for the pop-up that holds the
// command, as opening the menu would, so that a program which enables its
// items only then (the class-library way) shows what a user would see.
int CmdMenustate(Args args) {
    bool open = TakeFlag(args, "--open");
    Need(args, 2, "menustate HWND CMDID [--open]");
    HWND hwnd = ParseWindow(args[0]);
    UINT id = static_cast<UINT>(ParseNumber(args[1], "command id"));

    HMENU menu = open ? nullptr : GetMenu(hwnd);
    // Readable from here: our own window, or a platform that shares menus.
    UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : kNoSuchCommand;
    if (state == kNoSuchCommand) {
        state = AskWindowThread(hwnd, id, open);
        if (state == kNoMenu) Fail(3, "window has no menu");
    }
    if (state == kNoSuchCommand) Fail(3, "menu has no command %u", id);
    if (state & MF_GRAYED)
        std::printf("grayed\n");
    else if (state & MF_DISABLED)
        std::printf("disabled\n");
    else
        std::printf("enabled\n");
    return 0;
}

}  // namespace wintool
