// wintool's window subcommands: find and list top-level windows, read their
// controls' texts and states, and post the clicks, keys and commands a user
// would give.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "wintool_commands.h"

namespace wintool {

namespace {

std::string WindowText(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
        Fail(4, "window 0x%llx does not answer WM_GETTEXTLENGTH",
             static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hwnd)));
    std::vector<char> buffer(length + 2, 0);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
        Fail(4, "window does not answer WM_GETTEXT");
    return std::string(buffer.data(), std::min<size_t>(copied, buffer.size() - 1));
}

HWND DialogItem(HWND parent, const std::string& idText) {
    int id = static_cast<int>(ParseNumber(idText, "control id"));
    HWND item = GetDlgItem(parent, id);
    if (!item) Fail(3, "window has no control with id %d", id);
    return item;
}

LRESULT SendTimed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const char* what) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result))
        Fail(4, "window does not answer %s", what);
    return static_cast<LRESULT>(result);
}

struct FindQuery {
    std::string title;
    std::string className;
    bool hasClass = false;
    bool mustBeVisible = false;
    HWND found = nullptr;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM param) {
    auto* query = reinterpret_cast<FindQuery*>(param);
    char text[512] = {0};
    GetWindowTextA(hwnd, text, sizeof(text));
    if (query->title != text) return TRUE;
    if (query->hasClass) {
        char cls[256] = {0};
        GetClassNameA(hwnd, cls, sizeof(cls));
        if (query->className != cls) return TRUE;
    }
    if (query->mustBeVisible && !IsWindowVisible(hwnd)) return TRUE;
    query->found = hwnd;
    return FALSE;
}

void PrintWindowLine(HWND hwnd, bool withId) {
    char cls[256] = {0};
    char text[512] = {0};
    GetClassNameA(hwnd, cls, sizeof(cls));
    GetWindowTextA(hwnd, text, sizeof(text));
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    std::printf("0x%llx\t", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hwnd)));
    if (withId)
        std::printf("%d\t", GetDlgCtrlID(hwnd));
    else
        std::printf("%lu\t", static_cast<unsigned long>(pid));
    std::printf("%d\t%s\t%s\n", IsWindowVisible(hwnd) ? 1 : 0, cls, text);
}

BOOL CALLBACK ListProc(HWND hwnd, LPARAM withId) {
    PrintWindowLine(hwnd, withId != 0);
    return TRUE;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageA(hwnd, message, wParam, lParam)) Fail(4, "PostMessage failed (%lu)", GetLastError());
}

}  // namespace

int CmdFind(Args args) {
    FindQuery query;
    std::string waitText = "0";
    query.hasClass = TakeOption(args, "--class", query.className);
    TakeOption(args, "--wait", waitText);
    query.mustBeVisible = TakeFlag(args, "--visible");
    if (!TakeOption(args, "--title", query.title))
        Fail(2, "usage: wintool find --title T [--class C] [--wait MS] [--visible]");
    DWORD wait = static_cast<DWORD>(ParseNumber(waitText, "wait"));
    DWORD start = GetTickCount();
    for (;;) {
        query.found = nullptr;
        EnumWindows(FindProc, reinterpret_cast<LPARAM>(&query));
        if (query.found) {
            PrintHwnd(query.found);
            return 0;
        }
        if (GetTickCount() - start >= wait) break;
        Sleep(20);
    }
    Fail(1, "no top-level window titled '%s'%s%s after %lu ms", query.title.c_str(),
         query.hasClass ? " of class " : "", query.hasClass ? query.className.c_str() : "",
         static_cast<unsigned long>(wait));
}

int CmdList(Args) {
    EnumWindows(ListProc, 0);
    return 0;
}

int CmdChildren(Args args) {
    Need(args, 1, "children HWND");
    HWND hwnd = ParseWindow(args[0]);
    EnumChildWindows(hwnd, ListProc, 1);
    return 0;
}

int CmdText(Args args) {
    Need(args, 1, "text HWND");
    std::printf("%s\n", WindowText(ParseWindow(args[0])).c_str());
    return 0;
}

int CmdItem(Args args) {
    Need(args, 2, "item HWND ID");
    std::printf("%s\n", WindowText(DialogItem(ParseWindow(args[0]), args[1])).c_str());
    return 0;
}

int CmdRect(Args args) {
    Need(args, 1, "rect HWND");
    RECT r;
    if (!GetWindowRect(ParseWindow(args[0]), &r)) Fail(4, "GetWindowRect failed (%lu)", GetLastError());
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int CmdClient(Args args) {
    Need(args, 1, "client HWND");
    RECT r;
    if (!GetClientRect(ParseWindow(args[0]), &r)) Fail(4, "GetClientRect failed (%lu)", GetLastError());
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int CmdVisible(Args args) {
    Need(args, 1, "visible HWND");
    std::printf("%d\n", IsWindowVisible(ParseWindow(args[0])) ? 1 : 0);
    return 0;
}

int CmdEnabled(Args args) {
    Need(args, 1, "enabled HWND");
    std::printf("%d\n", IsWindowEnabled(ParseWindow(args[0])) ? 1 : 0);
    return 0;
}

int CmdClass(Args args) {
    Need(args, 1, "class HWND");
    char cls[256] = {0};
    GetClassNameA(ParseWindow(args[0]), cls, sizeof(cls));
    std::printf("%s\n", cls);
    return 0;
}

int CmdPid(Args args) {
    Need(args, 1, "pid HWND");
    DWORD pid = 0;
    GetWindowThreadProcessId(ParseWindow(args[0]), &pid);
    std::printf("%lu\n", static_cast<unsigned long>(pid));
    return 0;
}

int CmdClick(Args args) {
    Need(args, 2, "click HWND ID");
    HWND parent = ParseWindow(args[0]);
    HWND item = DialogItem(parent, args[1]);
    // Posted, not sent: the click may open a modal loop in the target.
    Post(item, BM_CLICK, 0, 0);
    return 0;
}

int CmdCommand(Args args) {
    Need(args, 2, "command HWND ID");
    HWND hwnd = ParseWindow(args[0]);
    WORD id = static_cast<WORD>(ParseNumber(args[1], "command id"));
    Post(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
}

int CmdKey(Args args) {
    bool alt = TakeFlag(args, "--alt");
    bool ctrl = TakeFlag(args, "--ctrl");
    bool shift = TakeFlag(args, "--shift");
    bool post = TakeFlag(args, "--post");
    Need(args, 2, "key HWND VK [--alt] [--ctrl] [--shift] [--post]");
    HWND hwnd = ParseWindow(args[0]);
    WORD vk = static_cast<WORD>(ParseNumber(args[1], "virtual key"));
    if (post) {
        // Straight into the window's queue; modifiers are not seen by GetKeyState.
        UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
        LPARAM flags = alt ? (1 << 29) : 0;
        Post(hwnd, down, vk, 1 | flags);
        Post(hwnd, up, vk, 1 | flags | (1u << 30) | (1u << 31));
        return 0;
    }
    SetForegroundWindow(hwnd);
    std::vector<INPUT> inputs;
    auto press = [&inputs](WORD key, bool release) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        in.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (ctrl) press(VK_CONTROL, false);
    if (alt) press(VK_MENU, false);
    if (shift) press(VK_SHIFT, false);
    press(vk, false);
    press(vk, true);
    if (shift) press(VK_SHIFT, true);
    if (alt) press(VK_MENU, true);
    if (ctrl) press(VK_CONTROL, true);
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        Fail(4, "SendInput sent %u of %u events (%lu)", sent, static_cast<unsigned>(inputs.size()),
             GetLastError());
    return 0;
}

int CmdClose(Args args) {
    Need(args, 1, "close HWND");
    Post(ParseWindow(args[0]), WM_CLOSE, 0, 0);
    return 0;
}

int CmdSyscommand(Args args) {
    Need(args, 2, "syscommand HWND SC");
    Post(ParseWindow(args[0]), WM_SYSCOMMAND, static_cast<WPARAM>(ParseUnsigned(args[1], "system command")),
         0);
    return 0;
}

int CmdSettext(Args args) {
    Need(args, 3, "settext HWND ID TEXT");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    if (!SendTimed(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()), "WM_SETTEXT"))
        Fail(4, "the control refused the text");
    return 0;
}

int CmdLinecount(Args args) {
    Need(args, 2, "linecount HWND ID");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    std::printf("%lld\n", static_cast<long long>(SendTimed(item, EM_GETLINECOUNT, 0, 0, "EM_GETLINECOUNT")));
    return 0;
}

int CmdFirstline(Args args) {
    Need(args, 2, "firstline HWND ID");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    std::printf("%lld\n", static_cast<long long>(
                              SendTimed(item, EM_GETFIRSTVISIBLELINE, 0, 0, "EM_GETFIRSTVISIBLELINE")));
    return 0;
}

int CmdWaitGone(Args args) {
    Need(args, 2, "wait-gone HWND MS");
    HWND hwnd = ParseHwnd(args[0]);
    DWORD wait = static_cast<DWORD>(ParseNumber(args[1], "wait"));
    DWORD start = GetTickCount();
    while (IsWindow(hwnd)) {
        if (GetTickCount() - start >= wait)
            Fail(1, "window %s still exists after %lu ms", args[0].c_str(), static_cast<unsigned long>(wait));
        Sleep(20);
    }
    return 0;
}

int CmdForeground(Args args) {
    Need(args, 1, "foreground HWND");
    if (!SetForegroundWindow(ParseWindow(args[0]))) Fail(4, "SetForegroundWindow failed");
    return 0;
}

int CmdScreen(Args) {
    std::printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
}

}  // namespace wintool
