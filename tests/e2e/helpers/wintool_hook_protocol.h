// How wintool asks wintool_hook.dll, inside another process, for the state of
// a menu command, and how the answer comes back.
//
// Wine (unlike Windows) keeps a window's menu in the owning process, so
// another process cannot ask for a menu item's state. wintool hooks the
// window's thread with the DLL (WH_GETMESSAGE on HookProcName), then posts
// the window the registered message QueryMessage with
//   wParam = the command id,
//   lParam = a non-zero 16-bit token, plus OpenMenuFlag to have the window
//            sent WM_INITMENUPOPUP first for the pop-up that holds the
//            command, as when the user opens that menu.
// The hook answers through two window properties, which any process can read:
// first StateProperty = GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) (or
// NoSuchCommand / NoMenu), then TokenProperty = the token. A reader that sees
// its token has the state of its own query. Each property holds 32 bits, which
// a HANDLE carries on 32-bit and 64-bit Windows alike.
#pragma once

#include <windows.h>

namespace wintool_hook {

constexpr char kDllName[] = "wintool_hook.dll";
constexpr char kHookProcName[] = "WintoolGetMsgProc";
constexpr char kQueryMessage[] = "WintoolMenuStateQuery";
constexpr char kStateProperty[] = "WintoolMenuState";
constexpr char kTokenProperty[] = "WintoolMenuStateToken";

constexpr LPARAM kTokenMask = 0xFFFF;
constexpr LPARAM kOpenMenuFlag = 0x10000;

constexpr UINT kNoSuchCommand = 0xFFFFFFFFu;
constexpr UINT kNoMenu = 0xFFFFFFFEu;

inline HANDLE ToProperty(UINT value) { return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)); }
inline UINT FromProperty(HANDLE value) {
    return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(value) & 0xFFFFFFFFu);
}

}  // namespace wintool_hook
