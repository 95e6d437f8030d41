#include "framework/wnd.h"

#include <map>

namespace {
// Objects attached to control handles, so that FromHandle finds them too.
std::map<HWND, CWnd*>& AttachedControls() {
    static std::map<HWND, CWnd*> controls;
    return controls;
}
}  // namespace

CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

HWND CWnd::Detach() {
    HWND old = m_hWnd;
    if (old) AttachedControls().erase(old);
    m_hWnd = nullptr;
    return old;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    auto* bound = reinterpret_cast<CWnd*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (bound && bound->m_hWnd == hWnd) return bound;
    auto it = AttachedControls().find(hWnd);
    return it == AttachedControls().end() ? nullptr : it->second;
}

BOOL CWnd::CreateControl(const char* className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_hWnd = ::CreateWindowExA(0, className, "", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               ::GetModuleHandleA(nullptr), nullptr);
    if (m_hWnd) AttachedControls()[m_hWnd] = this;
    return m_hWnd != nullptr;
}

BOOL CWnd::CreateBound(const char* className, HICON icon, HBRUSH background, HMENU menu, CREATESTRUCTA& cs) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    if (!::GetClassInfoExA(instance, className, &wc)) {
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CWnd::StaticWndProc;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        if (!::RegisterClassExA(&wc)) return FALSE;
    }
    HWND created = ::CreateWindowExA(cs.dwExStyle, className, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                     cs.y, cs.cx, cs.cy, cs.hwndParent, menu, instance, this);
    return created != nullptr;
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    CWnd* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<CWnd*>(cs->lpCreateParams);
        self->m_hWnd = hWnd;
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWnd*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    }
    if (!self) return ::DefWindowProcA(hWnd, msg, wParam, lParam);
    try {
        return self->WindowProc(msg, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through user32.
        return msg == WM_CREATE ? -1 : 0;
    }
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            break;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_INITMENUPOPUP:
            OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_COMMAND:
            if (OnCmdMsg(LOWORD(wParam), nullptr)) return 0;
            break;
        case WM_NCDESTROY:
            OnNcDestroy();
            return 0;
        default:
            break;
    }
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::OnCmdMsg(UINT, CCmdUI*) { return FALSE; }

void CWnd::OnInitMenuPopup(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separator or sub-menu
        CCmdUI state(id);
        OnCmdMsg(id, &state);
        if (state.m_handled) {
            ::EnableMenuItem(menu, id, MF_BYCOMMAND | (state.m_enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
}

void CWnd::OnNcDestroy() {
    HWND old = m_hWnd;
    DefWindowProc(WM_NCDESTROY, 0, 0);
    ::SetWindowLongPtrA(old, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    PostNcDestroy();
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND old = m_hWnd;
    AttachedControls().erase(old);
    const BOOL done = ::DestroyWindow(old);
    if (m_hWnd == old) m_hWnd = nullptr;  // a control, not bound through WM_NCDESTROY
    return done;
}

CString CWnd::GetWindowText() const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return CString(std::move(text));
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
