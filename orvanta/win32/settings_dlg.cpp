#include "settings_dlg.h"

#include "dialog_values.h"
#include "run_settings.h"

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTINGS_SCROLL_REPEAT, m_editScrollRepeat);
    DDX_Control(pDX, IDC_SETTINGS_MOVE_REPEAT, m_editMoveRepeat);
    DDX_Control(pDX, IDC_SETTINGS_SCROLL_SPEED, m_editScrollSpeed);
    DDX_Control(pDX, IDC_SETTINGS_MOVE_SPEED, m_editMoveSpeed);
}

BOOL CSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const orvanta::SettingsFieldTexts fields = orvanta::LoadSettingsFields(orvanta::RunSettings);
    m_editMoveRepeat.SetWindowText(fields.moveRepeat.c_str());
    m_editScrollRepeat.SetWindowText(fields.scrollRepeat.c_str());
    m_editMoveSpeed.SetWindowText(fields.moveSpeed.c_str());
    m_editScrollSpeed.SetWindowText(fields.scrollSpeed.c_str());
    return TRUE;
}

// The hidden default button and the Enter key leave the dialog as it is.
void CSettingsDlg::OnOK() {}

// Every way out of the dialog stores the four fields.
void CSettingsDlg::OnCancel() {
    orvanta::SettingsFieldTexts fields;
    fields.moveRepeat = m_editMoveRepeat.GetWindowText().str();
    fields.scrollRepeat = m_editScrollRepeat.GetWindowText().str();
    fields.moveSpeed = m_editMoveSpeed.GetWindowText().str();
    fields.scrollSpeed = m_editScrollSpeed.GetWindowText().str();
    orvanta::StoreSettingsFields(orvanta::RunSettings, fields);
    CDialog::OnCancel();
}
