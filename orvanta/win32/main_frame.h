#pragma once
// The main window: nearly the whole screen, with the text pane that the
// scroll test scrolls, beside the view. The frame owns the pane.
#include <memory>

#include "framework/doc_view.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // The text pane; null once it has been deleted.
    CEdit* GetTextPane() const { return m_textPane.get(); }
    // Deletes the pane object and its window (the end of an automatic run);
    // otherwise the pane goes with the frame.
    void DeleteTextPane() { m_textPane.reset(); }

protected:
    int OnCreate(LPCREATESTRUCTA cs) override;
    // Closing is ignored during an automatic run: the run ends the program.
    void OnClose() override;
    void OnNcDestroy() override;

private:
    std::unique_ptr<CEdit> m_textPane;
};
