#pragma once
// "Orvanta result" dialog: what each test's flag and verdict mean.
#include "framework/dialog.h"
#include "resource.h"

class CResultDlg : public CDialog {
public:
    enum { IDD = IDD_RESULT };
    CResultDlg() : CDialog(IDD) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CStatic m_scrollFlag;
    CStatic m_scrollResult;
    CStatic m_moveFlag;
    CStatic m_moveResult;
    CStatic m_nothingFlag;
    CStatic m_nothingResult;
};
