#pragma once
// The RunDialogs port over CDriverNameDlg and CSettingsDlg.
#include "run_dialogs.h"

namespace orvanta::win32 {

class Win32RunDialogs final : public RunDialogs {
public:
    bool ShowDriverNameDialog() override;
    void ShowSettingsDialog() override;
};

}  // namespace orvanta::win32
