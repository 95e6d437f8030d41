/*
 * Shows the finished texts in six static controls, chosen once when the dialog opens from the
 * global run settings and test outcome, so later changes to those globals do not reach an open
 * dialog.
 */
#include "result_dlg.h"

#include "outcome.h"
#include "result_texts.h"
#include "run_settings.h"

void CResultDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESULT_SCROLL_FLAG, m_scrollFlag);
    DDX_Control(pDX, IDC_RESULT_SCROLL_RESULT, m_scrollResult);
    DDX_Control(pDX, IDC_RESULT_MOVE_FLAG, m_moveFlag);
    DDX_Control(pDX, IDC_RESULT_MOVE_RESULT, m_moveResult);
    DDX_Control(pDX, IDC_RESULT_NOTHING_FLAG, m_nothingFlag);
    DDX_Control(pDX, IDC_RESULT_NOTHING_RESULT, m_nothingResult);
}

BOOL CResultDlg::OnInitDialog() {
    // Must come first: the base call runs DoDataExchange, which attaches the six members to their
    // controls, and SetWindowText needs them attached.
    CDialog::OnInitDialog();
    const orvanta::ResultDialogTexts texts = orvanta::ChooseResultTexts(orvanta::RunSettings, orvanta::TestOutcome);
    m_scrollFlag.SetWindowText(texts.scrollFlag.c_str());
    m_scrollResult.SetWindowText(texts.scrollResult.c_str());
    m_moveFlag.SetWindowText(texts.moveFlag.c_str());
    m_moveResult.SetWindowText(texts.moveResult.c_str());
    m_nothingFlag.SetWindowText(texts.nothingFlag.c_str());
    m_nothingResult.SetWindowText(texts.nothingResult.c_str());
    return TRUE;
}
