// wintool: the end-to-end tests' hands and eyes inside the Wine prefix.
//
// One subcommand per run; plain text on stdout, exit status 0 on success,
// non-zero with a message on stderr otherwise. Window handles are printed and
// read in hex ("0x1a2b"); control and command ids in decimal or 0x-hex.
//
// Windows:   find --title T [--class C] [--wait MS] [--visible]
//            list | children HWND | text HWND | item HWND ID | rect HWND
//            client HWND | visible HWND | enabled HWND | class HWND | pid HWND
//            click HWND ID | command HWND ID | key HWND VK [--alt] [--ctrl] [--shift] [--post]
//            close HWND | syscommand HWND SC | settext HWND ID TEXT
//            menustate HWND CMDID [--open] | linecount HWND ID | firstline HWND ID
//            wait-gone HWND MS | foreground HWND | screen
//            watch --title T MS [--item ID]
// Registry:  regread KEY VALUE | regwrite KEY VALUE TYPE DATA | regdelkey KEY
//            regdelvalue KEY VALUE | regenum KEY | regdwords KEY NAME=VALUE...
// Devices:   open PATH | ioctl PATH CODE [HEXBYTES] [--out N]
// Processes: pid-wait PID MS
// Self-test: testwindow TITLE   shows a window with a known menu and controls and
//            prints what reaches it (commands, keys, system commands) until closed
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kMessageTimeoutMs = 5000;

struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void Fail(int code, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    throw Failure{code, text};
}

using Args = std::vector<std::string>;

// ---- argument parsing --------------------------------------------------

HWND ParseHwnd(const std::string& text) {
    const char* p = text.c_str();
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    char* end = nullptr;
    unsigned long long value = std::strtoull(p, &end, 16);
    if (!*p || *end) Fail(2, "not a window handle: '%s'", text.c_str());
    HWND hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    return hwnd;
}

HWND ParseWindow(const std::string& text) {
    HWND hwnd = ParseHwnd(text);
    if (!IsWindow(hwnd)) Fail(3, "no such window: %s", text.c_str());
    return hwnd;
}

long long ParseNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail(2, "not a number for %s: '%s'", what, text.c_str());
    return value;
}

unsigned long long ParseUnsigned(const std::string& text, const char* what) {
    char* end = nullptr;
    if (!text.empty() && text[0] == '-') return static_cast<unsigned long long>(ParseNumber(text, what));
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail(2, "not a number for %s: '%s'", what, text.c_str());
    return value;
}

void Need(const Args& args, size_t count, const char* usage) {
    if (args.size() < count) Fail(2, "usage: wintool %s", usage);
}

bool TakeFlag(Args& args, const char* flag) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeOption(Args& args, const char* option, std::string& value) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option) {
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return true;
        }
    }
    return false;
}

std::string HexBytes(const BYTE* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    return text;
}

std::vector<BYTE> ParseHexBytes(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ':' && c != '-') digits += c;
    if (digits.size() % 2) Fail(2, "odd number of hex digits");
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char pair[3] = {digits[i], digits[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        if (*end) Fail(2, "not hex: '%s'", pair);
        bytes.push_back(static_cast<BYTE>(value));
    }
    return bytes;
}

void PrintHwnd(HWND hwnd) {
    std::printf("0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hwnd)));
}

// ---- window text across processes ---------------------------------------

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

// ---- window subcommands ---------------------------------------------------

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

int CmdList(const Args&) {
    EnumWindows(ListProc, 0);
    return 0;
}

int CmdChildren(const Args& args) {
    Need(args, 1, "children HWND");
    HWND hwnd = ParseWindow(args[0]);
    EnumChildWindows(hwnd, ListProc, 1);
    return 0;
}

int CmdText(const Args& args) {
    Need(args, 1, "text HWND");
    std::printf("%s\n", WindowText(ParseWindow(args[0])).c_str());
    return 0;
}

int CmdItem(const Args& args) {
    Need(args, 2, "item HWND ID");
    std::printf("%s\n", WindowText(DialogItem(ParseWindow(args[0]), args[1])).c_str());
    return 0;
}

int CmdRect(const Args& args) {
    Need(args, 1, "rect HWND");
    RECT r;
    if (!GetWindowRect(ParseWindow(args[0]), &r)) Fail(4, "GetWindowRect failed (%lu)", GetLastError());
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int CmdClient(const Args& args) {
    Need(args, 1, "client HWND");
    RECT r;
    if (!GetClientRect(ParseWindow(args[0]), &r)) Fail(4, "GetClientRect failed (%lu)", GetLastError());
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int CmdVisible(const Args& args) {
    Need(args, 1, "visible HWND");
    std::printf("%d\n", IsWindowVisible(ParseWindow(args[0])) ? 1 : 0);
    return 0;
}

int CmdEnabled(const Args& args) {
    Need(args, 1, "enabled HWND");
    std::printf("%d\n", IsWindowEnabled(ParseWindow(args[0])) ? 1 : 0);
    return 0;
}

int CmdClass(const Args& args) {
    Need(args, 1, "class HWND");
    char cls[256] = {0};
    GetClassNameA(ParseWindow(args[0]), cls, sizeof(cls));
    std::printf("%s\n", cls);
    return 0;
}

int CmdPid(const Args& args) {
    Need(args, 1, "pid HWND");
    DWORD pid = 0;
    GetWindowThreadProcessId(ParseWindow(args[0]), &pid);
    std::printf("%lu\n", static_cast<unsigned long>(pid));
    return 0;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageA(hwnd, message, wParam, lParam)) Fail(4, "PostMessage failed (%lu)", GetLastError());
}

int CmdClick(const Args& args) {
    Need(args, 2, "click HWND ID");
    HWND parent = ParseWindow(args[0]);
    HWND item = DialogItem(parent, args[1]);
    // Posted, not sent: the click may open a modal loop in the target.
    Post(item, BM_CLICK, 0, 0);
    return 0;
}

int CmdCommand(const Args& args) {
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

int CmdClose(const Args& args) {
    Need(args, 1, "close HWND");
    Post(ParseWindow(args[0]), WM_CLOSE, 0, 0);
    return 0;
}

int CmdSyscommand(const Args& args) {
    Need(args, 2, "syscommand HWND SC");
    Post(ParseWindow(args[0]), WM_SYSCOMMAND, static_cast<WPARAM>(ParseUnsigned(args[1], "system command")),
         0);
    return 0;
}

int CmdSettext(const Args& args) {
    Need(args, 3, "settext HWND ID TEXT");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    if (!SendTimed(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()), "WM_SETTEXT"))
        Fail(4, "the control refused the text");
    return 0;
}

// Wine keeps a menu in the process that owns it, so the state is read inside
// that process by wintool_hook.dll (see there) and handed back in a property.
// --open: first send the window WM_INITMENUPOPUP for the pop-up that holds the
// command, as opening the menu would, so that a program which enables its
// items only then (the class-library way) shows what a user would see.
int CmdMenustate(Args args) {
    bool open = TakeFlag(args, "--open");
    Need(args, 2, "menustate HWND CMDID [--open]");
    HWND hwnd = ParseWindow(args[0]);
    UINT id = static_cast<UINT>(ParseNumber(args[1], "command id"));

    UINT state = 0;
    HMENU menu = open ? nullptr : GetMenu(hwnd);
    if (menu && (state = GetMenuState(menu, id, MF_BYCOMMAND)) != static_cast<UINT>(-1)) {
        // Readable from here (our own window, or a platform that shares menus).
    } else {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string dll(path, length);
        dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "wintool_hook.dll";
        HMODULE module = LoadLibraryA(dll.c_str());
        if (!module) Fail(4, "cannot load %s (%lu)", dll.c_str(), GetLastError());
        auto proc =
            reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, "WintoolGetMsgProc")));
        if (!proc) Fail(4, "%s has no WintoolGetMsgProc", dll.c_str());
        DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
        HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc, module, thread);
        if (!hook) Fail(4, "cannot hook the window's thread (%lu)", GetLastError());
        UINT query = RegisterWindowMessageA("WintoolMenuStateQuery");
        WORD token = static_cast<WORD>((GetTickCount() & 0x7FFF) | 0x8000);
        bool answered = false;
        if (PostMessageA(hwnd, query, id, static_cast<LPARAM>(token | (open ? 0x10000 : 0)))) {
            DWORD start = GetTickCount();
            while (GetTickCount() - start < kMessageTimeoutMs) {
                // The hook sets the state before the token: a matching token means a fresh state.
                if (reinterpret_cast<ULONG_PTR>(GetPropA(hwnd, "WintoolMenuStateToken")) == token) {
                    state =
                        static_cast<UINT>(reinterpret_cast<ULONG_PTR>(GetPropA(hwnd, "WintoolMenuState")));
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
        if (state == 0xFFFFFFFEu) Fail(3, "window has no menu");
    }
    if (state == static_cast<UINT>(-1)) Fail(3, "menu has no command %u", id);
    if (state & MF_GRAYED)
        std::printf("grayed\n");
    else if (state & MF_DISABLED)
        std::printf("disabled\n");
    else
        std::printf("enabled\n");
    return 0;
}

int CmdLinecount(const Args& args) {
    Need(args, 2, "linecount HWND ID");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    std::printf("%lld\n", static_cast<long long>(SendTimed(item, EM_GETLINECOUNT, 0, 0, "EM_GETLINECOUNT")));
    return 0;
}

int CmdFirstline(const Args& args) {
    Need(args, 2, "firstline HWND ID");
    HWND item = DialogItem(ParseWindow(args[0]), args[1]);
    std::printf("%lld\n", static_cast<long long>(
                              SendTimed(item, EM_GETFIRSTVISIBLELINE, 0, 0, "EM_GETFIRSTVISIBLELINE")));
    return 0;
}

int CmdWaitGone(const Args& args) {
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

int CmdForeground(const Args& args) {
    Need(args, 1, "foreground HWND");
    if (!SetForegroundWindow(ParseWindow(args[0]))) Fail(4, "SetForegroundWindow failed");
    return 0;
}

int CmdScreen(const Args&) {
    std::printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
}

// watch --title T MS [--item ID]: waits up to MS ms for a top-level window
// titled T, then follows it until MS ms have passed or the window is gone,
// printing one line per change:
//   "T_MS pos LEFT TOP"   the window's position, sampled about every millisecond
//   "T_MS line N"         with --item: the first visible line of control ID,
//                         asked one message at a time (answered whenever the
//                         window's thread reads its messages)
//   "T_MS gone"           the window was destroyed
// T_MS is the performance counter in milliseconds: the clock of the simulated
// driver's log.
namespace watch {

LARGE_INTEGER g_frequency;
CRITICAL_SECTION g_output;
volatile LONG g_done = 0;
HWND g_window = nullptr;
int g_itemId = 0;

double NowMs() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(g_frequency.QuadPart);
}

void Print(const char* format, ...) {
    EnterCriticalSection(&g_output);
    std::printf("%.3f ", NowMs());
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    LeaveCriticalSection(&g_output);
}

DWORD WINAPI FollowLine(void*) {
    long long last = LLONG_MIN;
    while (!g_done) {
        HWND item = GetDlgItem(g_window, g_itemId);
        DWORD_PTR value = 0;
        if (!item ||
            !SendMessageTimeoutA(item, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 3000, &value)) {
            Sleep(1);
            continue;
        }
        if (static_cast<long long>(value) != last) {
            last = static_cast<long long>(value);
            Print("line %lld", last);
        }
    }
    return 0;
}

}  // namespace watch

int CmdWatch(Args args) {
    using namespace watch;
    std::string itemText;
    bool hasItem = TakeOption(args, "--item", itemText);
    std::string title;
    if (!TakeOption(args, "--title", title)) Fail(2, "usage: wintool watch --title T MS [--item ID]");
    Need(args, 1, "watch --title T MS [--item ID]");
    const double total = static_cast<double>(ParseNumber(args[0], "duration"));
    QueryPerformanceFrequency(&g_frequency);
    InitializeCriticalSection(&g_output);
    const double start = NowMs();
    while (!(g_window = FindWindowA(nullptr, title.c_str()))) {
        if (NowMs() - start >= total)
            Fail(1, "no top-level window titled '%s' within %.0f ms", title.c_str(), total);
        Sleep(1);
    }
    HANDLE follower = nullptr;
    if (hasItem) {
        g_itemId = static_cast<int>(ParseNumber(itemText, "control id"));
        follower = CreateThread(nullptr, 0, FollowLine, nullptr, 0, nullptr);
    }
    long lastLeft = LONG_MIN;
    long lastTop = LONG_MIN;
    while (NowMs() - start < total) {
        RECT r;
        if (!IsWindow(g_window) || !GetWindowRect(g_window, &r)) {
            Print("gone");
            break;
        }
        if (r.left != lastLeft || r.top != lastTop) {
            Print("pos %ld %ld", r.left, r.top);
            lastLeft = r.left;
            lastTop = r.top;
        }
        Sleep(1);
    }
    InterlockedExchange(&g_done, 1);
    if (follower) {
        WaitForSingleObject(follower, 5000);
        CloseHandle(follower);
    }
    EnterCriticalSection(&g_output);
    std::fflush(stdout);
    LeaveCriticalSection(&g_output);
    return 0;
}

// ---- registry -------------------------------------------------------------

struct KeyPath {
    HKEY root;
    std::string subkey;
};

KeyPath ParseKey(const std::string& text) {
    static const struct {
        const char* name;
        HKEY root;
    } roots[] = {
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKLM", HKEY_LOCAL_MACHINE},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCU", HKEY_CURRENT_USER},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_USERS", HKEY_USERS},
        {"HKU", HKEY_USERS},
    };
    size_t slash = text.find('\\');
    std::string head = text.substr(0, slash);
    for (const auto& root : roots) {
        if (_stricmp(head.c_str(), root.name) == 0)
            return {root.root, slash == std::string::npos ? std::string() : text.substr(slash + 1)};
    }
    Fail(2, "unknown registry root in '%s'", text.c_str());
}

class Key {
public:
    Key() = default;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

const char* TypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return nullptr;
    }
}

std::string TypeText(DWORD type) {
    const char* name = TypeName(type);
    return name ? name : std::to_string(type);
}

void OpenKey(const std::string& keyText, REGSAM access, Key& key) {
    KeyPath path = ParseKey(keyText);
    LONG rc = RegOpenKeyExA(path.root, path.subkey.c_str(), 0, access, key.out());
    if (rc != ERROR_SUCCESS) Fail(3, "cannot open key %s (error %ld)", keyText.c_str(), rc);
}

int CmdRegread(const Args& args) {
    Need(args, 2, "regread KEY VALUE");
    Key key;
    OpenKey(args[0], KEY_QUERY_VALUE, key);
    DWORD type = 0;
    DWORD size = 0;
    const char* name = args[1].c_str();
    LONG rc = RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) Fail(3, "no value '%s' in %s (error %ld)", name, args[0].c_str(), rc);
    std::vector<BYTE> data(size + 1, 0);
    rc = RegQueryValueExA(key.get(), name, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) Fail(4, "cannot read '%s' (error %ld)", name, rc);
    std::printf("%s %s\n", TypeText(type).c_str(), HexBytes(data.data(), size).c_str());
    return 0;
}

DWORD ParseType(const std::string& text) {
    for (DWORD type : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD})
        if (_stricmp(text.c_str(), TypeName(type)) == 0) return type;
    return static_cast<DWORD>(ParseUnsigned(text, "value type"));
}

// DATA: REG_DWORD/REG_QWORD a number (decimal, 0x-hex, negative allowed);
// REG_SZ/REG_EXPAND_SZ the text (stored with its terminator);
// REG_MULTI_SZ strings separated by '|'; anything else hex bytes.
std::vector<BYTE> EncodeData(DWORD type, const std::string& data) {
    std::vector<BYTE> bytes;
    if (type == REG_DWORD) {
        auto v = static_cast<DWORD>(ParseUnsigned(data, "REG_DWORD data"));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    } else if (type == REG_QWORD) {
        auto v = static_cast<unsigned long long>(ParseUnsigned(data, "REG_QWORD data"));
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        bytes.assign(data.begin(), data.end());
        bytes.push_back(0);
    } else if (type == REG_MULTI_SZ) {
        for (char c : data) bytes.push_back(c == '|' ? 0 : static_cast<BYTE>(c));
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        bytes = ParseHexBytes(data);
    }
    return bytes;
}

int CmdRegwrite(const Args& args) {
    Need(args, 4, "regwrite KEY VALUE TYPE DATA");
    KeyPath path = ParseKey(args[0]);
    Key key;
    LONG rc = RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.out(), nullptr);
    if (rc != ERROR_SUCCESS) Fail(3, "cannot create key %s (error %ld)", args[0].c_str(), rc);
    DWORD type = ParseType(args[2]);
    std::vector<BYTE> bytes = EncodeData(type, args[3]);
    rc = RegSetValueExA(key.get(), args[1].c_str(), 0, type, bytes.empty() ? nullptr : bytes.data(),
                        static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) Fail(4, "cannot write '%s' (error %ld)", args[1].c_str(), rc);
    return 0;
}

int CmdRegdelkey(const Args& args) {
    Need(args, 1, "regdelkey KEY");
    KeyPath path = ParseKey(args[0]);
    if (path.subkey.empty()) Fail(2, "refusing to delete a registry root");
    LONG rc = RegDeleteTreeA(path.root, path.subkey.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        Fail(4, "cannot delete %s (error %ld)", args[0].c_str(), rc);
    return 0;
}

int CmdRegdelvalue(const Args& args) {
    Need(args, 2, "regdelvalue KEY VALUE");
    Key key;
    OpenKey(args[0], KEY_SET_VALUE, key);
    LONG rc = RegDeleteValueA(key.get(), args[1].c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        Fail(4, "cannot delete value '%s' (error %ld)", args[1].c_str(), rc);
    return 0;
}

// Several REG_DWORD values in one run: NAME=VALUE sets, NAME= deletes.
int CmdRegdwords(const Args& args) {
    Need(args, 1, "regdwords KEY NAME=VALUE...");
    KeyPath path = ParseKey(args[0]);
    Key key;
    LONG rc = RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.out(), nullptr);
    if (rc != ERROR_SUCCESS) Fail(3, "cannot create key %s (error %ld)", args[0].c_str(), rc);
    for (size_t i = 1; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) Fail(2, "expected NAME=VALUE, got '%s'", args[i].c_str());
        std::string name = args[i].substr(0, eq);
        std::string value = args[i].substr(eq + 1);
        if (value.empty()) {
            rc = RegDeleteValueA(key.get(), name.c_str());
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                Fail(4, "cannot delete value '%s' (error %ld)", name.c_str(), rc);
            continue;
        }
        std::vector<BYTE> bytes = EncodeData(REG_DWORD, value);
        rc = RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD, bytes.data(),
                            static_cast<DWORD>(bytes.size()));
        if (rc != ERROR_SUCCESS) Fail(4, "cannot write '%s' (error %ld)", name.c_str(), rc);
    }
    return 0;
}

// Subkeys as "K<TAB>name", values as "V<TAB>name<TAB>TYPE<TAB>hex".
int CmdRegenum(const Args& args) {
    Need(args, 1, "regenum KEY");
    Key key;
    OpenKey(args[0], KEY_READ, key);
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof(name);
        LONG rc = RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        std::printf("K\t%s\n", name);
    }
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLength = sizeof(name);
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegEnumValueA(key.get(), i, name, &nameLength, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 1, 0);
        nameLength = sizeof(name);
        rc = RegEnumValueA(key.get(), i, name, &nameLength, nullptr, &type, data.data(), &size);
        if (rc != ERROR_SUCCESS) break;
        std::printf("V\t%s\t%s\t%s\n", name, TypeText(type).c_str(), HexBytes(data.data(), size).c_str());
    }
    return 0;
}

// ---- devices and processes ------------------------------------------------

int CmdOpen(const Args& args) {
    Need(args, 1, "open PATH");
    HANDLE h =
        CreateFileA(args[0].c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(1, "cannot open %s (error %lu)", args[0].c_str(), GetLastError());
    CloseHandle(h);
    std::printf("opened\n");
    return 0;
}

// Prints "ok=<0|1> error=<GetLastError> returned=<n> reply=<hex of the whole output buffer>".
int CmdIoctl(Args args) {
    std::string outText;
    bool hasOut = TakeOption(args, "--out", outText);
    Need(args, 2, "ioctl PATH CODE [HEXBYTES] [--out N]");
    DWORD code = static_cast<DWORD>(ParseUnsigned(args[1], "control code"));
    std::vector<BYTE> in = args.size() > 2 ? ParseHexBytes(args[2]) : std::vector<BYTE>();
    size_t outSize = hasOut ? static_cast<size_t>(ParseUnsigned(outText, "output size")) : in.size();
    // Output bytes the call does not write stay 0xbd.
    std::vector<BYTE> buffer(std::max<size_t>(std::max(in.size(), outSize), 1), 0xBD);
    std::copy(in.begin(), in.end(), buffer.begin());
    HANDLE h =
        CreateFileA(args[0].c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(1, "cannot open %s (error %lu)", args[0].c_str(), GetLastError());
    DWORD returned = 0xDEADBEEF;
    SetLastError(0);
    BOOL ok =
        DeviceIoControl(h, code, in.empty() ? nullptr : buffer.data(), static_cast<DWORD>(in.size()),
                        outSize ? buffer.data() : nullptr, static_cast<DWORD>(outSize), &returned, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    std::printf("ok=%d error=%lu returned=%ld reply=%s\n", ok ? 1 : 0, static_cast<unsigned long>(error),
                returned == 0xDEADBEEF ? -1L : static_cast<long>(returned),
                HexBytes(buffer.data(), outSize).c_str());
    return 0;
}

int CmdPidWait(const Args& args) {
    Need(args, 2, "pid-wait PID MS");
    DWORD pid = static_cast<DWORD>(ParseUnsigned(args[0], "process id"));
    DWORD wait = static_cast<DWORD>(ParseUnsigned(args[1], "wait"));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) {
        std::printf("gone\n");
        return 0;
    }
    DWORD rc = WaitForSingleObject(process, wait);
    DWORD exitCode = 0;
    if (rc == WAIT_OBJECT_0) GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    if (rc != WAIT_OBJECT_0)
        Fail(1, "process %lu still runs after %lu ms", static_cast<unsigned long>(pid),
             static_cast<unsigned long>(wait));
    std::printf("exited %lu\n", static_cast<unsigned long>(exitCode));
    return 0;
}

// ---- a known window, for testing this tool ------------------------------------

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

int CmdTestwindow(const Args& args) {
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

struct Command {
    const char* name;
    int (*run)(Args);
};

template <int (*F)(const Args&)>
int ByRef(Args args) {
    return F(args);
}

const Command kCommands[] = {
    {"find", CmdFind},
    {"list", ByRef<CmdList>},
    {"children", ByRef<CmdChildren>},
    {"text", ByRef<CmdText>},
    {"item", ByRef<CmdItem>},
    {"rect", ByRef<CmdRect>},
    {"client", ByRef<CmdClient>},
    {"visible", ByRef<CmdVisible>},
    {"enabled", ByRef<CmdEnabled>},
    {"class", ByRef<CmdClass>},
    {"pid", ByRef<CmdPid>},
    {"click", ByRef<CmdClick>},
    {"command", ByRef<CmdCommand>},
    {"key", CmdKey},
    {"close", ByRef<CmdClose>},
    {"syscommand", ByRef<CmdSyscommand>},
    {"settext", ByRef<CmdSettext>},
    {"menustate", CmdMenustate},
    {"linecount", ByRef<CmdLinecount>},
    {"firstline", ByRef<CmdFirstline>},
    {"wait-gone", ByRef<CmdWaitGone>},
    {"foreground", ByRef<CmdForeground>},
    {"screen", ByRef<CmdScreen>},
    {"watch", CmdWatch},
    {"regread", ByRef<CmdRegread>},
    {"regwrite", ByRef<CmdRegwrite>},
    {"regdelkey", ByRef<CmdRegdelkey>},
    {"regdelvalue", ByRef<CmdRegdelvalue>},
    {"regenum", ByRef<CmdRegenum>},
    {"regdwords", ByRef<CmdRegdwords>},
    {"open", ByRef<CmdOpen>},
    {"ioctl", CmdIoctl},
    {"pid-wait", ByRef<CmdPidWait>},
    {"testwindow", ByRef<CmdTestwindow>},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wintool SUBCOMMAND ARGS... (see wintool.cpp)\n");
        return 2;
    }
    // Plain "\n" line ends: the harness reads this output on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    Args args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            try {
                int rc = command.run(args);
                std::fflush(stdout);
                return rc;
            } catch (const Failure& failure) {
                std::fflush(stdout);
                std::fprintf(stderr, "wintool %s: %s\n", argv[1], failure.message.c_str());
                return failure.code;
            }
        }
    }
    std::fprintf(stderr, "wintool: unknown subcommand '%s'\n", argv[1]);
    return 2;
}
