#pragma once
// Modal dialogs built from dialog templates, with controls bound to member
// objects by id.
#include "framework/wnd.h"

#include <vector>

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds control `id` of the dialog to `control` (once).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nIDTemplate(templateId), m_pParent(parent) {}
    ~CDialog() override;
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    void UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

private:
    friend void DDX_Control(CDataExchange*, int, CWnd&);
    // Controls bound by DDX_Control; released when the dialog ends so that no
    // member keeps a handle that the system may reuse.
    std::vector<CWnd*> m_boundControls;
    static INT_PTR CALLBACK StaticDialogProc(HWND, UINT, WPARAM, LPARAM) noexcept;
    UINT m_nIDTemplate;
    CWnd* m_pParent;
};
