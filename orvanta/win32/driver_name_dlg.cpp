#include "driver_name_dlg.h"

#include "orvanta/core/dialog_values.h"

void CDriverNameDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DRIVER_NAME, m_editDriverName);
}

BOOL CDriverNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_editDriverName.SetWindowText(m_settings.szDriverName);
    return TRUE;
}

// A longer entry is cut to what the name field holds (39 characters).
void CDriverNameDlg::OnOK() {
    orvanta::StoreDriverNameFromDialog(m_settings, m_editDriverName.GetWindowText().str());
    CDialog::OnOK();
}
