/* The yardstick of Orvanta's automatic run with no test selected
 * (Orvanta.exe /A /TS0 /TM0 /R HKEY_CURRENT_USER\<key> <driver>): the same
 * frame and text pane, the same running mark, the same presence test of the
 * driver's device at the first paint and the same seven registry values, and
 * nothing else. Plain C on the bare Win32 API, so that it pays for nothing the
 * job does not need.
 *
 *   bare_orvanta.exe <key below HKEY_CURRENT_USER> <driver name>
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#define RESULT_KEY_SUFFIX "\\HostBasedModemData\\Parameters\\PropPage\\TestApp"
#define PANE_ENTRIES 900
#define SCREEN_MARGIN 10

static char g_key[512];
static char g_device[64];
static char g_pane[16384];
static BOOL g_painted;

static void SetDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
}

static void MarkRunning(DWORD running) {
    HKEY key;
    if (RegCreateKeyA(HKEY_CURRENT_USER, g_key, &key) != ERROR_SUCCESS) return;
    SetDword(key, "Running", running);
    RegCloseKey(key);
}

static void RecordSkippedRun(void) {
    static const char* const names[] = {"ScrollFlag", "ScrollResult", "MoveFlag",
                                        "MoveResult", "NothingFlag",  "NothingResult"};
    static const DWORD values[] = {1, 0, 1, 0, 1, 0};
    HKEY key;
    int i;
    if (RegCreateKeyA(HKEY_CURRENT_USER, g_key, &key) != ERROR_SUCCESS) return;
    for (i = 0; i < 6; ++i) SetDword(key, names[i], values[i]);
    SetDword(key, "Running", 1);
    RegCloseKey(key);
}

static void FirstPaint(HWND frame) {
    HANDLE device = CreateFileA(g_device, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    RecordSkippedRun();
    DestroyWindow(frame);
}

static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            RECT client;
            HWND pane;
            GetClientRect(window, &client);
            pane = CreateWindowExA(0, "EDIT", "", 0x50A00045, 0, 0, client.right, client.bottom, window,
                                   (HMENU)301, GetModuleHandleA(NULL), NULL);
            SetWindowTextA(pane, g_pane);
            MarkRunning(0);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            if (!g_painted) {
                g_painted = TRUE;
                FirstPaint(window);
            }
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    WNDCLASSA frameClass = {0};
    HWND frame;
    MSG message;
    size_t used = 0;
    int n;
    (void)previous;
    (void)commandLine;
    if (__argc != 3) return 2;
    if (snprintf(g_key, sizeof(g_key), "%s%s", __argv[1], RESULT_KEY_SUFFIX) >= (int)sizeof(g_key)) return 2;
    if (snprintf(g_device, sizeof(g_device), "\\\\.\\%s", __argv[2]) >= (int)sizeof(g_device)) return 2;
    for (n = 0; n < PANE_ENTRIES; ++n) {
        int written = snprintf(g_pane + used, sizeof(g_pane) - used, " TESTING%d  ", n);
        if (written < 0 || (size_t)written >= sizeof(g_pane) - used) return 2;
        used += (size_t)written;
    }

    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    frameClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    frameClass.lpszClassName = "BareOrvantaFrame";
    if (!RegisterClassA(&frameClass)) return 3;
    frame = CreateWindowExA(0, frameClass.lpszClassName, "Orvanta", WS_OVERLAPPEDWINDOW, SCREEN_MARGIN,
                            SCREEN_MARGIN, GetSystemMetrics(SM_CXSCREEN) - 2 * SCREEN_MARGIN,
                            GetSystemMetrics(SM_CYSCREEN) - 2 * SCREEN_MARGIN, NULL, NULL, instance, NULL);
    if (!frame) return 3;
    ShowWindow(frame, show);
    UpdateWindow(frame);
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
