#pragma once
// "Orvanta result" dialog: what each test's flag and verdict mean.
#include <array>
#include <cstddef>

#include "framework/dialog.h"
#include "orvanta/res/resource.h"
#include "orvanta/core/result_texts.h"

class CResultDlg : public CDialog {
public:
    enum { IDD = IDD_RESULT };
    // The texts come settled from the recorder that shows the dialog.
    explicit CResultDlg(const orvanta::ResultDialogTexts& texts) : CDialog(IDD), m_texts(texts) {}
    static constexpr std::size_t kFieldCount = 6;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    const orvanta::ResultDialogTexts& m_texts;
    std::array<CStatic, kFieldCount> m_fields;  // in the order of the field table
};
