#pragma once
// The view drives every test run: its first paint finds the driver and starts
// an automatic run, its timer paces the scroll test, and the "&Test" menu
// commands run tests in manual mode. The decisions are the sequencer's.
#include <optional>

#include "framework/doc_view.h"
#include "orvanta/core/sequencer.h"
#include "sequencer_host_win32.h"

class COrvantaView : public CView {
    DECLARE_DYNCREATE(COrvantaView)
public:
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

protected:
    // Refuses creation outside an Orvanta main frame: the tests need its pane.
    int OnCreate(LPCREATESTRUCTA cs) override;
    void OnDraw(HDC dc) override;
    void OnTimer(UINT_PTR id) override;

private:
    // Made when the window is created, once the frame is known.
    std::optional<orvanta::win32::Win32SequencerHost> m_host;
    std::optional<orvanta::TestSequencer> m_sequencer;
};
