#pragma once
// The RunDialogs port over CDriverNameDlg and CSettingsDlg, each editing the
// run's settings it is handed.
#include "orvanta/core/run_dialogs.h"
#include "orvanta/core/run_settings.h"

namespace orvanta::win32 {

class Win32RunDialogs final : public RunDialogs {
public:
    explicit Win32RunDialogs(RunSettingsRecord& settings) : m_settings(settings) {}
    bool ShowDriverNameDialog() override;
    void ShowSettingsDialog() override;

private:
    RunSettingsRecord& m_settings;
};

}  // namespace orvanta::win32
