#pragma once
// "Manual test " dialog: edits the repeat counts and speeds of the tests.
// Its visible "Ok" is the Cancel button, which stores; Enter changes nothing.
#include <array>
#include <cstddef>

#include "framework/dialog.h"
#include "orvanta/res/resource.h"
#include "orvanta/core/run_settings.h"

class CSettingsDlg : public CDialog {
public:
    enum { IDD = IDD_SETTINGS };
    explicit CSettingsDlg(orvanta::RunSettingsRecord& settings) : CDialog(IDD), m_settings(settings) {}
    static constexpr std::size_t kFieldCount = 4;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    orvanta::RunSettingsRecord& m_settings;
    std::array<CEdit, kFieldCount> m_fields;  // in the order of the field table
};
