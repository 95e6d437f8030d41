#include "result_dlg.h"

#include <iterator>
#include <string>

namespace {
// Each field: its control and the text it shows.
struct ResultField {
    int id;
    std::string orvanta::ResultDialogTexts::*text;
};
constexpr ResultField kResultFields[] = {
    {IDC_RESULT_SCROLL_FLAG, &orvanta::ResultDialogTexts::scrollFlag},
    {IDC_RESULT_SCROLL_RESULT, &orvanta::ResultDialogTexts::scrollResult},
    {IDC_RESULT_MOVE_FLAG, &orvanta::ResultDialogTexts::moveFlag},
    {IDC_RESULT_MOVE_RESULT, &orvanta::ResultDialogTexts::moveResult},
    {IDC_RESULT_NOTHING_FLAG, &orvanta::ResultDialogTexts::nothingFlag},
    {IDC_RESULT_NOTHING_RESULT, &orvanta::ResultDialogTexts::nothingResult},
};
static_assert(std::size(kResultFields) == CResultDlg::kFieldCount, "one control per field");
}  // namespace

void CResultDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (std::size_t i = 0; i < m_fields.size(); ++i) DDX_Control(pDX, kResultFields[i].id, m_fields[i]);
}

BOOL CResultDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].SetWindowText((m_texts.*kResultFields[i].text).c_str());
    return TRUE;
}
