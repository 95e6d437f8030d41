// wintool watch: a window's movements and its text pane's scrolling over time,
// stamped with the clock of the simulated driver's log.
#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "wintool_commands.h"

namespace wintool {

// watch --title T MS [--item ID]: waits up to MS ms for a top-level window
// titled T, then follows it until MS ms have passed or the window is gone,
// printing one line per change:
//   "T_MS looking"        first, at once: it is looking for the window (a caller
//                         can start the program once it sees this line)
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
    Print("looking");
    std::fflush(stdout);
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

}  // namespace wintool
