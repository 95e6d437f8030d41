#include "run_dialogs_win32.h"

#include "driver_name_dlg.h"
#include "settings_dlg.h"

namespace orvanta::win32 {

bool Win32RunDialogs::ShowDriverNameDialog() {
    CDriverNameDlg dialog(m_settings);
    return dialog.DoModal() != IDCANCEL;
}

void Win32RunDialogs::ShowSettingsDialog() {
    CSettingsDlg dialog(m_settings);
    dialog.DoModal();
}

}  // namespace orvanta::win32
