#pragma once
// Port: the modal dialogs a run may show (CDriverNameDlg, CSettingsDlg).
namespace orvanta {

class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The driver-name dialog: true on OK (the name is then stored in the
    // settings' szDriverName), false on Cancel.
    virtual bool ShowDriverNameDialog() = 0;
    // The settings dialog; stores the counts and speeds itself.
    virtual void ShowSettingsDialog() = 0;
};

}  // namespace orvanta
