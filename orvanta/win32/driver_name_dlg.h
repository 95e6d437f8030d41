#pragma once
// "Driver not found :" dialog: asks for the modem driver's device name.
#include "framework/dialog.h"
#include "orvanta/res/resource.h"
#include "orvanta/core/run_settings.h"

class CDriverNameDlg : public CDialog {
public:
    enum { IDD = IDD_DRIVER_NAME };
    explicit CDriverNameDlg(orvanta::RunSettingsRecord& settings) : CDialog(IDD), m_settings(settings) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    orvanta::RunSettingsRecord& m_settings;
    CEdit m_editDriverName;
};
