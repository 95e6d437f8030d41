// wintool_hook.dll: runs inside a program under test to read what only that
// process can read: the state of a menu command (see wintool_hook_protocol.h).
#include <windows.h>

#include "wintool_hook_protocol.h"

namespace {

using namespace wintool_hook;

// As opening the menu would: WM_INITMENUPOPUP for the pop-up that holds the
// command, so that a program which enables its items only then shows what a
// user would see.
void OpenPopupHolding(HWND hwnd, HMENU menu, UINT id) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU popup = GetSubMenu(menu, i);
        if (popup && GetMenuState(popup, id, MF_BYCOMMAND) != kNoSuchCommand) {
            SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, FALSE));
            return;
        }
    }
}

void Answer(const MSG& query) {
    const UINT id = static_cast<UINT>(query.wParam);
    HMENU menu = GetMenu(query.hwnd);
    if (menu && (query.lParam & kOpenMenuFlag)) OpenPopupHolding(query.hwnd, menu, id);
    const UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : kNoMenu;
    // The state first: a reader takes it as soon as it sees its token.
    SetPropA(query.hwnd, kStateProperty, ToProperty(state));
    SetPropA(query.hwnd, kTokenProperty, ToProperty(static_cast<UINT>(query.lParam & kTokenMask)));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK WintoolGetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT query = RegisterWindowMessageA(kQueryMessage);
    if (code == HC_ACTION && wParam == PM_REMOVE && lParam) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (query && msg->message == query) {
            Answer(*msg);
            msg->message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
