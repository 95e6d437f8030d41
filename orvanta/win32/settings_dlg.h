#pragma once
// "Manual test " dialog: edits the repeat counts and speeds of the tests.
// Its visible "Ok" is the Cancel button, which stores; Enter changes nothing.
#include "framework/dialog.h"
#include "resource.h"

class CSettingsDlg : public CDialog {
public:
    enum { IDD = IDD_SETTINGS };
    CSettingsDlg() : CDialog(IDD) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CEdit m_editScrollRepeat;
    CEdit m_editMoveRepeat;
    CEdit m_editScrollSpeed;
    CEdit m_editMoveSpeed;
};
