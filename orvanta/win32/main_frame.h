#pragma once
// The main window: nearly the whole screen, with the text pane that the
// scroll test scrolls, beside the view.
#include "framework/doc_view.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

protected:
    int OnCreate(LPCREATESTRUCTA cs) override;
    // Closing is ignored during an automatic run: the run ends the program.
    void OnClose() override;
};

// Process-wide, null until the main frame is created.
extern CEdit* g_pTextPane;
extern CMainFrame* g_pMainFrame;
extern HWND g_hMainWnd;
