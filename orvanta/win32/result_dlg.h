#pragma once
// "Orvanta result" dialog: what each test's flag and verdict mean.
#include "framework/dialog.h"
#include "resource.h"
#include "result_texts.h"

class CResultDlg : public CDialog {
public:
    enum { IDD = IDD_RESULT };
    // The texts come settled from the recorder that shows the dialog.
    explicit CResultDlg(const orvanta::ResultDialogTexts& texts) : CDialog(IDD), m_texts(texts) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    const orvanta::ResultDialogTexts& m_texts;
    CStatic m_scrollFlag;
    CStatic m_scrollResult;
    CStatic m_moveFlag;
    CStatic m_moveResult;
    CStatic m_nothingFlag;
    CStatic m_nothingResult;
};
