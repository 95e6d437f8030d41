#include "orvanta_view.h"

#include "outcome.h"
#include "resource.h"
#include "run_settings.h"
#include "scroll_state.h"

IMPLEMENT_DYNCREATE(COrvantaView)

COrvantaView::COrvantaView()
    : m_host(m_hWnd),
      m_sequencer(orvanta::RunSettings, orvanta::TestOutcome, orvanta::ScrollState,
                  orvanta::bFirstPaintPending, m_host) {}

BOOL COrvantaView::PreCreateWindow(CREATESTRUCTA& cs) {
    orvanta::ScrollState.pView = this;
    return CView::PreCreateWindow(cs);
}

void COrvantaView::OnDraw(HDC) { m_sequencer.OnDraw(); }

void COrvantaView::OnTimer(UINT_PTR id) {
    m_sequencer.OnTimer();
    DefWindowProc(WM_TIMER, id, 0);
}

// The view's command map: the five "&Test" commands, each enabled exactly
// while no test runs; the stock print command goes to the base class.
BOOL COrvantaView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    using Handler = void (orvanta::TestSequencer::*)();
    struct Entry {
        UINT id;
        Handler handler;
    };
    static const Entry kCommands[] = {
        {ID_TEST_SETTINGS, &orvanta::TestSequencer::OnSettings},
        {ID_TEST_ALL, &orvanta::TestSequencer::OnAllTests},
        {ID_TEST_SCROLL, &orvanta::TestSequencer::OnScrollTest},
        {ID_TEST_MOVE, &orvanta::TestSequencer::OnMoveTest},
        {ID_TEST_NOTHING, &orvanta::TestSequencer::OnNothingTest},
    };
    for (const Entry& entry : kCommands) {
        if (entry.id != id) continue;
        if (pCmdUI) {
            pCmdUI->Enable(m_sequencer.CommandsEnabled());
        } else {
            (m_sequencer.*entry.handler)();
        }
        return TRUE;
    }
    return CView::OnCmdMsg(id, pCmdUI);
}
