#pragma once
// The main window: nearly the whole screen, with the text pane that the
// scroll test scrolls, beside the view. The frame owns the pane.
#include <memory>

#include "framework/doc_view.h"
#include "orvanta/core/run_records.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // The text pane; null once it has been deleted.
    CEdit* GetTextPane() const { return m_textPane.get(); }
    // Deletes the pane object and its window (the end of an automatic run);
    // otherwise the pane goes with the frame.
    void DeleteTextPane() { m_textPane.reset(); }
    // The run's records, from the application the frame was made for; set
    // before the view is created.
    const orvanta::RunRecords& Records() const { return *m_pRecords; }

protected:
    int OnCreate(LPCREATESTRUCTA cs) override;
    // Closing is ignored during an automatic run: the run ends the program.
    void OnClose() override;
    void OnNcDestroy() override;

private:
    const orvanta::RunRecords* m_pRecords = nullptr;
    std::unique_ptr<CEdit> m_textPane;
};
