#include "result_dlg.h"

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
    CDialog::OnInitDialog();
    m_scrollFlag.SetWindowText(m_texts.scrollFlag.c_str());
    m_scrollResult.SetWindowText(m_texts.scrollResult.c_str());
    m_moveFlag.SetWindowText(m_texts.moveFlag.c_str());
    m_moveResult.SetWindowText(m_texts.moveResult.c_str());
    m_nothingFlag.SetWindowText(m_texts.nothingFlag.c_str());
    m_nothingResult.SetWindowText(m_texts.nothingResult.c_str());
    return TRUE;
}
