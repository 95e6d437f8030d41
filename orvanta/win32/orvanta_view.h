#pragma once
// The view drives every test run: its first paint finds the driver and starts
// an automatic run, its timer paces the scroll test, and the "&Test" menu
// commands run tests in manual mode. The decisions are the sequencer's.
#include "framework/doc_view.h"
#include "test_sequencer.h"
#include "test_host_win32.h"

class COrvantaView : public CView {
    DECLARE_DYNCREATE(COrvantaView)
public:
    COrvantaView();
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

protected:
    void OnDraw(HDC dc) override;
    BOOL OnPreparePrinting() override { return CView::OnPreparePrinting(); }
    void OnBeginPrinting(HDC) override {}
    void OnEndPrinting(HDC) override {}
    void OnTimer(UINT_PTR id) override;

private:
    Win32TestHost m_host;
    orvanta::TestSequencer m_sequencer;
};
