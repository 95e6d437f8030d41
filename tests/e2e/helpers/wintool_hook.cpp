// wintool_hook.dll: runs inside a program under test to read what only that
// process can read. Wine (unlike Windows) keeps a window's menu in the owning
// process, so another process cannot ask for a menu item's state; wintool
// hooks the window's thread with this DLL (WH_GETMESSAGE), posts it a query,
// and the hook answers through a window property, which any process can read.
#include <windows.h>

namespace {
const char kQueryMessage[] = "WintoolMenuStateQuery";
const char kAnswerProperty[] = "WintoolMenuState";
const char kTokenProperty[] = "WintoolMenuStateToken";
}  // namespace

// Query: message "WintoolMenuStateQuery" posted to the window, wParam = command
// id, lParam = a non-zero 16-bit token. Answer: property "WintoolMenuState" =
// GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND), where 0xFFFFFFFF means no such
// command and 0xFFFFFFFE no menu, then property "WintoolMenuStateToken" = the
// token (two properties, as a property holds only 32 bits in a 32-bit process). With bit 16 of
// lParam set, the window is first sent WM_INITMENUPOPUP for the pop-up that
// holds the command, as when the user opens that menu.
extern "C" __declspec(dllexport) LRESULT CALLBACK WintoolGetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT query = RegisterWindowMessageA(kQueryMessage);
    if (code == HC_ACTION && wParam == PM_REMOVE && lParam) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (query && msg->message == query) {
            HMENU menu = GetMenu(msg->hwnd);
            if (menu && (msg->lParam & 0x10000)) {
                const int count = GetMenuItemCount(menu);
                for (int i = 0; i < count; ++i) {
                    HMENU popup = GetSubMenu(menu, i);
                    if (popup &&
                        GetMenuState(popup, static_cast<UINT>(msg->wParam), MF_BYCOMMAND) != 0xFFFFFFFFu) {
                        SendMessageA(msg->hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                                     MAKELPARAM(i, FALSE));
                        break;
                    }
                }
            }
            UINT state =
                menu ? GetMenuState(menu, static_cast<UINT>(msg->wParam), MF_BYCOMMAND) : 0xFFFFFFFEu;
            SetPropA(msg->hwnd, kAnswerProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(state)));
            SetPropA(msg->hwnd, kTokenProperty,
                     reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(msg->lParam & 0xFFFF)));
            msg->message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
