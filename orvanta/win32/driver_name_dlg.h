#pragma once
// "Driver not found :" dialog: asks for the modem driver's device name.
#include "framework/dialog.h"
#include "resource.h"

class CDriverNameDlg : public CDialog {
public:
    enum { IDD = IDD_DRIVER_NAME };
    CDriverNameDlg() : CDialog(IDD) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CEdit m_editDriverName;
};
