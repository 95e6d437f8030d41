#include "sequencer.h"

#include <memory>

#include "common/attempt.h"
#include "common/bounded_text.h"
#include "decimal_text.h"
#include "little_endian.h"
#include "outcome_recorder.h"

namespace orvanta {

using common::Attempt;

namespace {
constexpr int kPaneMarginLines = 15;
constexpr int kMoveStart = 10;
constexpr int kMoveSide = 10;
constexpr unsigned kNothingWaits = 3;

// The selections each "&Test" command makes before it runs them.
struct MenuSelection {
    MenuRun run;
    bool scroll;
    bool move;
    bool nothing;
};
constexpr MenuSelection kMenuSelections[] = {
    {MenuRun::All, true, true, false},
    {MenuRun::Scroll, true, false, false},
    {MenuRun::Move, false, true, false},
    {MenuRun::Nothing, false, false, true},
};

}  // namespace

TestSequencer::TestSequencer(const RunRecords& records, const SequencerHost& host)
    : m_settings(records.settings),
      m_outcome(records.outcome),
      m_state(records.scroll),
      m_firstPaintPending(records.firstPaintPending),
      m_host(host) {}

// Each test of the chain, in the order a run chains them: its selection,
// its flag and what runs it.
const TestSequencer::ChainTest TestSequencer::kChain[StepDone] = {
    {&RunSettingsRecord::bScrollTest, &TestOutcomeRecord::nScrollFlag, &TestSequencer::StartScrollTest},
    {&RunSettingsRecord::bMoveTest, &TestOutcomeRecord::nMoveFlag, &TestSequencer::RunMoveTest},
    {&RunSettingsRecord::bNothingTest, &TestOutcomeRecord::nNothingFlag, &TestSequencer::RunNothingTest},
};

// ---- requests -------------------------------------------------------------

int TestSequencer::SendStart(std::uint32_t testId) {
    if (!m_state.pDriverLink) return kDriverStatusNone;
    std::uint8_t buffer[kRequestPayloadSize] = {};
    return m_state.pDriverLink->SendRequest(DriverRequest::Start(testId), buffer, kRequestPayloadSize);
}

void TestSequencer::SendStop(std::uint32_t testId) {
    if (!m_state.pDriverLink) return;
    std::uint8_t buffer[kRequestPayloadSize] = {};
    m_state.pDriverLink->SendRequest(DriverRequest::Stop(testId), buffer, kRequestPayloadSize);
}

std::optional<std::int32_t> TestSequencer::SendStopForVerdict(std::uint32_t testId) {
    if (!m_state.pDriverLink) return std::nullopt;
    // A null buffer with length 4 sends the same 36-byte block with a zero
    // payload, and only a request that counts as successful hands a reply back.
    std::uint32_t length = kRequestPayloadSize;
    std::unique_ptr<std::uint8_t[]> reply;
    const int status = m_state.pDriverLink->SendRequestEx(DriverRequest::Stop(testId), length, reply);
    if (status != 0 || !reply || length < kRequestPayloadSize) return std::nullopt;
    return static_cast<std::int32_t>(LoadLe32(reply.get()));
}

void TestSequencer::StoreVerdict(std::uint32_t testId, std::int32_t& flag, std::int32_t& result) {
    const std::optional<std::int32_t> verdict = SendStopForVerdict(testId);
    if (verdict) {
        result = *verdict;
    } else {
        flag = kFlagDriverError;
    }
}

// ---- failures -------------------------------------------------------------

template <typename Step>
void TestSequencer::Guarded(Step step) noexcept {
    if (!Attempt("a step of the test run", step)) AbandonRun();
}

void TestSequencer::AbandonRun() noexcept {
    // Outside a run (the manual driver search) there is nothing to end.
    if (!m_settings.bAutomatic && m_bCommandsEnabled) return;
    m_bScrollRunning = false;
    // Once recorded, the outcome stays as recorded.
    if (!m_bOutcomeRecorded) {
        for (int step = m_firstUnfinished; step < StepDone; ++step) {
            if (m_settings.*kChain[step].selected) m_outcome.*kChain[step].flag = kFlagDriverError;
        }
    }
    m_firstUnfinished = StepDone;
    // Each step of the end on its own, so that one that fails leaves the
    // others to be done. Nothing is left to try should one fail here, so
    // their results are not needed: a timer left running ticks into a
    // sequencer whose scroll test has ended (OnTimer does nothing), a pane
    // left goes with its frame at exit, and the quit request does not fail
    // (PostQuitMessage).
    Attempt("killing the scroll timer", [this] { m_host.clock.KillScrollTimer(); });
    RecordOutcomeOnce();
    if (!m_settings.bAutomatic) {
        m_bCommandsEnabled = true;
        return;
    }
    Attempt("deleting the text pane", [this] { m_host.pane.DeleteTextPane(); });
    Attempt("the quit request", [this] { m_host.window.PostQuit(); });
}

// ---- first paint ----------------------------------------------------------

void TestSequencer::OnDraw() noexcept {
    if (!m_firstPaintPending) return;
    m_firstPaintPending = false;
    m_bCommandsEnabled = true;
    m_bOutcomeRecorded = false;
    Guarded([this] {
        m_host.window.SetMainCaption(kMainCaption);
        if (m_settings.bAutomatic) {
            StartAutomaticRun();
        } else {
            FindDriverManually();
        }
    });
}

void TestSequencer::StartAutomaticRun() {
    m_firstUnfinished = StepScroll;
    if (m_settings.bDriverMissing) {
        EndRun();
        return;
    }
    m_state.pDriverLink =
        m_host.driver.MakeDriverLink(std::string(common::FieldText(m_settings.szDriverName)));
    if (!m_state.pDriverLink || !m_state.pDriverLink->IsPresent()) {
        m_settings.bDriverMissing = true;
        RecordOutcomeOnce();
        m_host.pane.DeleteTextPane();
        m_state.pDriverLink.reset();
        m_host.window.PostQuit();
        return;
    }
    m_settings.bDriverMissing = false;
    RunChainFrom(StepScroll);
}

void TestSequencer::FindDriverManually() {
    // A name from the command line is tried before the dialog is shown.
    do {
        if (m_settings.bDriverMissing && !m_host.dialogs.ShowDriverNameDialog()) {
            m_settings.bDriverMissing = true;
            // Shut down as an automatic run does; set first, so that a step
            // below that fails still ends the program. The recording does not
            // read it.
            m_settings.bAutomatic = true;
            RecordOutcomeOnce();
            m_host.pane.DeleteTextPane();
            m_host.window.PostQuit();
            return;
        }
        m_state.pDriverLink =
            m_host.driver.MakeDriverLink(std::string(common::FieldText(m_settings.szDriverName)));
        if (m_state.pDriverLink && m_state.pDriverLink->IsPresent()) {
            m_settings.bDriverMissing = false;
        } else {
            m_settings.bDriverMissing = true;
            m_state.pDriverLink.reset();
        }
    } while (m_settings.bDriverMissing);
}

// ---- the chain ------------------------------------------------------------

void TestSequencer::RunChainFrom(ChainStep first) {
    for (int step = first; step < StepDone; ++step) {
        const ChainTest& test = kChain[step];
        if (m_settings.*test.selected) {
            const auto run = test.run;
            (this->*run)();
            return;
        }
    }
    EndRun();
}

void TestSequencer::EndRun() {
    m_firstUnfinished = StepDone;
    RecordOutcomeOnce();
    if (m_settings.bAutomatic) {
        m_host.pane.DeleteTextPane();
        m_host.window.PostQuit();
    } else {
        m_bCommandsEnabled = true;
    }
}

void TestSequencer::RecordOutcomeOnce() noexcept {
    if (m_bOutcomeRecorded) return;
    m_bOutcomeRecorded = true;
    // The recorder settles the flags in the outcome it is handed and writes
    // each output the settings ask for to the sinks; an output that fails is
    // lost alone, and the recording returns.
    RecordOutcome(m_settings, m_outcome, m_host.sinks);
}

// ---- scroll test ----------------------------------------------------------

void TestSequencer::StartScrollTest() {
    m_firstUnfinished = StepScroll;
    const int lines = m_host.pane.PaneLineCount();
    const int repeat =
        m_settings.nScrollRepeat < 0 ? 0 : BoundedCount(m_settings.nScrollRepeat, kScrollRepeatLimit);
    const int passes = 2 * repeat;
    const int perPass = (passes == 0 || lines <= kPaneMarginLines) ? 0 : lines - kPaneMarginLines;
    m_state.nTickCount = 0;
    m_state.nDirection = 1;
    m_state.nLinesPerPass = perPass;
    m_state.nLinesLeft = perPass;
    m_state.nPassesLeft = passes;
    m_state.nTimerId = m_host.clock.SetScrollTimer();

    const int status = SendStart(TEST_ID_SCROLL);
    m_host.clock.Sleep(kDriverWaitMs);
    if (m_state.nTimerId == 0) SendStop(TEST_ID_SCROLL);
    if (status != 0 || m_state.nTimerId == 0) {
        m_host.clock.KillScrollTimer();
        m_outcome.nScrollFlag = kFlagDriverError;
        RunChainFrom(StepMove);
        return;
    }
    m_bScrollRunning = true;
}

void TestSequencer::OnTimer() noexcept {
    if (!m_bScrollRunning) return;
    Guarded([this] { ScrollStep(); });
}

void TestSequencer::ScrollStep() {
    const int speed =
        m_settings.nScrollSpeed < 1 ? 1 : BoundedCount(m_settings.nScrollSpeed, kScrollSpeedLimit);
    if (++m_state.nTickCount < speed) return;
    m_state.nTickCount = 0;

    if (m_state.nLinesLeft != 0) {
        --m_state.nLinesLeft;
        m_host.pane.ScrollPaneLine(m_state.nDirection == 1);
        return;
    }
    // Turning step: the pass is over.
    m_state.nLinesLeft = m_state.nLinesPerPass;
    m_state.nDirection = 1 - m_state.nDirection;
    --m_state.nPassesLeft;
    if (m_state.nPassesLeft <= 0) FinishScrollTest();
}

void TestSequencer::FinishScrollTest() {
    m_bScrollRunning = false;
    m_host.clock.KillScrollTimer();
    m_host.clock.Sleep(kDriverWaitMs);
    StoreVerdict(TEST_ID_SCROLL, m_outcome.nScrollFlag, m_outcome.nScrollResult);
    RunChainFrom(StepMove);
}

// ---- move and do-nothing tests --------------------------------------------

void TestSequencer::RunMoveTest() {
    m_firstUnfinished = StepMove;
    const WindowRect rect = m_host.window.MainWindowRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (SendStart(TEST_ID_MOVE) != 0) {
        m_outcome.nMoveFlag = kFlagDriverError;
        RunChainFrom(StepNothing);
        return;
    }
    m_host.clock.Sleep(kDriverWaitMs);
    // Clockwise round the edge of the 10 x 10 square, one pixel a placement.
    int x = kMoveStart;
    int y = kMoveStart;
    const int cycles = BoundedCount(m_settings.nMoveRepeat, kMoveRepeatLimit);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (int i = 0; i < kMoveSide; ++i) m_host.window.PlaceMainWindow(x--, y, width, height);
        for (int i = 0; i < kMoveSide; ++i) m_host.window.PlaceMainWindow(x, y--, width, height);
        for (int i = 0; i < kMoveSide; ++i) m_host.window.PlaceMainWindow(x++, y, width, height);
        for (int i = 0; i < kMoveSide; ++i) m_host.window.PlaceMainWindow(x, y++, width, height);
    }
    m_host.clock.Sleep(kDriverWaitMs);
    StoreVerdict(TEST_ID_MOVE, m_outcome.nMoveFlag, m_outcome.nMoveResult);
    RunChainFrom(StepNothing);
}

void TestSequencer::RunNothingTest() {
    m_firstUnfinished = StepNothing;
    const bool started = SendStart(TEST_ID_NOTHING) == 0;
    if (!started) {
        SendStop(TEST_ID_NOTHING);
        m_outcome.nNothingFlag = kFlagDriverError;
    }
    for (unsigned i = 0; i < kNothingWaits; ++i) m_host.clock.Sleep(kDriverWaitMs);
    if (started) {
        StoreVerdict(TEST_ID_NOTHING, m_outcome.nNothingFlag, m_outcome.nNothingResult);
    } else {
        SendStop(TEST_ID_NOTHING);
    }
    EndRun();
}

// ---- menu commands --------------------------------------------------------

void TestSequencer::BeginMenuRun() {
    m_bCommandsEnabled = false;
    m_firstUnfinished = StepScroll;
    m_bOutcomeRecorded = false;
    // Each run reports its own communication errors only.
    m_outcome.nScrollFlag = kFlagExecuted;
    m_outcome.nMoveFlag = kFlagExecuted;
    m_outcome.nNothingFlag = kFlagExecuted;
}

void TestSequencer::OnSettings() noexcept {
    if (!m_bCommandsEnabled) return;
    // No run is under way: should the dialog fail, it is gone, the settings
    // keep what they held and the commands stay enabled; nothing is left to
    // undo, so the result is not needed.
    Attempt("the settings dialog", [this] { m_host.dialogs.ShowSettingsDialog(); });
}

void TestSequencer::OnMenuRun(MenuRun run) noexcept {
    if (!m_bCommandsEnabled) return;
    for (const MenuSelection& selection : kMenuSelections) {
        if (selection.run != run) continue;
        BeginMenuRun();
        m_settings.bScrollTest = selection.scroll;
        m_settings.bMoveTest = selection.move;
        m_settings.bNothingTest = selection.nothing;
        Guarded([this] { RunChainFrom(StepScroll); });
        return;
    }
}

}  // namespace orvanta
