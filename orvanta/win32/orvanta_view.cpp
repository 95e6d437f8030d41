#include "orvanta_view.h"

#include "main_frame.h"
#include "orvanta/res/resource.h"

IMPLEMENT_DYNCREATE(COrvantaView)

namespace {
// The "&Test" menu: each command runs its tests, or (none) opens the settings.
struct TestCommand {
    UINT id;
    std::optional<orvanta::MenuRun> run;
};
const TestCommand kTestCommands[] = {
    {ID_TEST_SETTINGS, std::nullopt},
    {ID_TEST_ALL, orvanta::MenuRun::All},
    {ID_TEST_SCROLL, orvanta::MenuRun::Scroll},
    {ID_TEST_MOVE, orvanta::MenuRun::Move},
    {ID_TEST_NOTHING, orvanta::MenuRun::Nothing},
};
}  // namespace

int COrvantaView::OnCreate(LPCREATESTRUCTA) {
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!frame) return -1;
    m_host.emplace(*this, *frame);
    m_sequencer.emplace(frame->Records(), m_host->Ports());
    return 0;
}

void COrvantaView::OnDraw(HDC) {
    if (m_sequencer) m_sequencer->OnDraw();
}

void COrvantaView::OnTimer(UINT_PTR id) {
    if (m_sequencer) m_sequencer->OnTimer();
    DefWindowProc(WM_TIMER, id, 0);
}

// Each "&Test" command is enabled exactly while no test runs; the stock
// print command goes to the base class.
BOOL COrvantaView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    for (const TestCommand& command : kTestCommands) {
        if (command.id != id || !m_sequencer) continue;
        if (pCmdUI) {
            pCmdUI->Enable(m_sequencer->CommandsEnabled());
        } else if (command.run) {
            m_sequencer->OnMenuRun(*command.run);
        } else {
            m_sequencer->OnSettings();
        }
        return TRUE;
    }
    return CView::OnCmdMsg(id, pCmdUI);
}
