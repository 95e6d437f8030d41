#pragma once
// CWnd: one C++ object bound to one HWND. Windows of our own classes are bound
// at WM_NCCREATE through lpCreateParams; controls made from dialog templates
// or system classes are attached without subclassing.
#include <windows.h>
#include "framework/cstring.h"

class CCmdUI;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creates a window of a system class (e.g. "EDIT") as a child; not subclassed.
    BOOL CreateControl(const char* className, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    // Lets go of the window without destroying it.
    HWND Detach();

    virtual BOOL DestroyWindow();
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    CString GetWindowText() const;
    int GetWindowText(char* buffer, int maxCount) const { return ::GetWindowTextA(m_hWnd, buffer, maxCount); }
    void ShowWindow(int cmd) { ::ShowWindow(m_hWnd, cmd); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    CWnd* GetDlgItem(int id) const;

    // Command routing: a window handles a command id if it knows it. With a
    // CCmdUI it only reports whether the command is enabled.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);

    static CWnd* FromHandle(HWND hWnd);

protected:
    // Registers (once) and creates a window of our own class bound to this object.
    BOOL CreateBound(const char* className, HICON icon, HBRUSH background, HMENU menu, CREATESTRUCTA& cs);

    // Message dispatch: one line per message to a typed handler.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual int OnCreate(LPCREATESTRUCTA) { return 0; }
    virtual void OnClose() { DefWindowProc(WM_CLOSE, 0, 0); }
    virtual void OnPaint() { DefWindowProc(WM_PAINT, 0, 0); }
    virtual void OnSize(UINT, int, int) {}
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnInitMenuPopup(HMENU menu);
    virtual void OnNcDestroy();
    // Called after the window is gone; objects that own themselves delete here.
    virtual void PostNcDestroy() {}

    static LRESULT CALLBACK StaticWndProc(HWND, UINT, WPARAM, LPARAM) noexcept;
};

// Enable state of one menu command during WM_INITMENUPOPUP.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(BOOL on = TRUE) {
        m_enabled = on;
        m_handled = true;
    }
    UINT m_nID;
    BOOL m_enabled = TRUE;
    bool m_handled = false;
};

// Controls used by the programs. Deleting one destroys its window.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CreateControl("EDIT", style, rect, parent, id);
    }
    int GetLineCount() const { return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
};

class CStatic : public CWnd {};
