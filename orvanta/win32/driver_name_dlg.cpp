#include "driver_name_dlg.h"

#include "dialog_values.h"
#include "run_settings.h"

void CDriverNameDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DRIVER_NAME, m_editDriverName);
}

BOOL CDriverNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_editDriverName.SetWindowText(orvanta::RunSettings.szDriverName);
    return TRUE;
}

// A longer entry is cut to what the name field holds (39 characters).
void CDriverNameDlg::OnOK() {
    orvanta::StoreDriverNameFromDialog(orvanta::RunSettings, m_editDriverName.GetWindowText().str());
    CDialog::OnOK();
}
