#pragma once
// "Manual test " dialog: edits the repeat counts and speeds of the tests.
// Its visible "Ok" is the Cancel button, which stores; Enter changes nothing.
#include <array>
#include <cstddef>

#include "framework/dialog.h"
#include "resource.h"

class CSettingsDlg : public CDialog {
public:
    enum { IDD = IDD_SETTINGS };
    CSettingsDlg() : CDialog(IDD) {}
    static constexpr std::size_t kFieldCount = 4;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::array<CEdit, kFieldCount> m_fields;  // in the order of the field table
};
