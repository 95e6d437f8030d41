#include "framework/dialog.h"

#include "framework/app.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (control.m_hWnd) return;
    control.Attach(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id));
    pDX->m_pDlgWnd->m_boundControls.push_back(&control);
}

CDialog::~CDialog() {
    m_hWnd = nullptr;  // the system destroyed the dialog when it ended
}

INT_PTR CDialog::DoModal() {
    CWnd* owner = m_pParent;
    if (!owner && AfxGetApp()) owner = AfxGetApp()->m_pMainWnd;
    HWND ownerWnd = owner ? owner->m_hWnd : nullptr;
    const INT_PTR result =
        ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nIDTemplate), ownerWnd,
                          &CDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this));
    for (CWnd* control : m_boundControls) control->Detach();
    m_boundControls.clear();
    m_hWnd = nullptr;
    return result;
}

INT_PTR CALLBACK CDialog::StaticDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    CDialog* self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->m_hWnd = hWnd;
        ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
    } else {
        self = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
    }
    if (!self) return FALSE;
    try {
        switch (msg) {
            case WM_INITDIALOG:
                return self->OnInitDialog();
            case WM_COMMAND:
                return self->OnCmdMsg(LOWORD(wParam), nullptr);
            default:
                return FALSE;
        }
    } catch (...) {
        ::EndDialog(hWnd, IDABORT);
        return TRUE;
    }
}

BOOL CDialog::OnCmdMsg(UINT id, CCmdUI*) {
    switch (id) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

void CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }
