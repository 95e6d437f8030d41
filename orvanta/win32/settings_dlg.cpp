#include "settings_dlg.h"

#include <iterator>
#include <string>

#include "orvanta/core/dialog_values.h"

namespace {
// Each field: its control and the text it edits.
struct SettingsField {
    int id;
    std::string orvanta::SettingsFieldTexts::*text;
};
constexpr SettingsField kSettingsFields[] = {
    {IDC_SETTINGS_SCROLL_REPEAT, &orvanta::SettingsFieldTexts::scrollRepeat},
    {IDC_SETTINGS_MOVE_REPEAT, &orvanta::SettingsFieldTexts::moveRepeat},
    {IDC_SETTINGS_SCROLL_SPEED, &orvanta::SettingsFieldTexts::scrollSpeed},
    {IDC_SETTINGS_MOVE_SPEED, &orvanta::SettingsFieldTexts::moveSpeed},
};
static_assert(std::size(kSettingsFields) == CSettingsDlg::kFieldCount, "one control per field");
}  // namespace

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (std::size_t i = 0; i < m_fields.size(); ++i) DDX_Control(pDX, kSettingsFields[i].id, m_fields[i]);
}

BOOL CSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const orvanta::SettingsFieldTexts texts = orvanta::LoadSettingsFields(m_settings);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i].SetWindowText((texts.*kSettingsFields[i].text).c_str());
    }
    return TRUE;
}

// The hidden default button and the Enter key leave the dialog as it is.
void CSettingsDlg::OnOK() {}

// Every way out of the dialog stores the four fields.
void CSettingsDlg::OnCancel() {
    orvanta::SettingsFieldTexts texts;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        texts.*kSettingsFields[i].text = m_fields[i].GetWindowText().str();
    }
    orvanta::StoreSettingsFields(m_settings, texts);
    CDialog::OnCancel();
}
