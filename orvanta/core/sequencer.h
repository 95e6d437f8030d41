#pragma once
// The view's test logic: the first-paint start-up, the chain of tests, the
// scroll test on its timer, the move and do-nothing tests, the end of a run,
// and the "&Test" menu commands with their enabling.
//
// Beyond the plain chain (scroll, then move, then the end):
//  - the do-nothing test runs after the move test (or after the scroll test
//    when move is off) whenever it is selected, so a selected test always runs;
//  - a scroll test whose timer cannot be created ends as a refused start (-2);
//  - speeds below 1 count as 1, repeats below 1 scroll nothing, a pane of 15
//    lines or fewer gives passes of turning steps only: the test always ends;
//  - a stop request that fails (status not 0, or no 4-byte verdict in the
//    reply) marks the test -2 and keeps its previous verdict;
//  - every request carries 4 zero bytes;
//  - each menu run starts from clean flags (no -2 left from an earlier run),
//    and "&All tests" runs scroll and move with the do-nothing test deselected;
//  - commands are disabled until the first paint, and ignored while disabled;
//  - repeat counts and speeds above their bounds (run_settings.h) count as the
//    bounds, so that every test ends in a time known beforehand;
//  - a test step that fails in any way (anything thrown by the platform, the
//    driver link or an allocation) ends the run as a refusal would: the test
//    under way and the selected tests after it are marked -2, and the run
//    ends as usual (recorded; an automatic run quits);
//  - a run records its outcome once, handing the settings and the outcome it
//    holds to the recorder with the host's sinks: a step of the run's end
//    that fails after the recording (deleting the pane, the quit request) is
//    done again on its own, and the recording is not repeated (a second
//    result dialog, values written twice).
#include <cstdint>
#include <optional>

#include "outcome.h"
#include "run_records.h"
#include "run_settings.h"
#include "scroll_state.h"
#include "sequencer_host.h"

namespace orvanta {

constexpr unsigned kDriverWaitMs = 1000;  // after a start, before a stop
constexpr char kMainCaption[] = "Orvanta";

// The tests a "&Test" menu command runs.
enum class MenuRun { All, Scroll, Move, Nothing };

class TestSequencer {
public:
    TestSequencer(const RunRecords& records, const SequencerHost& host);

    // Paint: only the first one does anything (driver search, automatic run).
    void OnDraw() noexcept;
    // WM_TIMER: one scroll step every nScrollSpeed ticks while a scroll test runs.
    void OnTimer() noexcept;

    // Menu commands; every update handler enables its item exactly when
    // CommandsEnabled() is true.
    void OnSettings() noexcept;
    void OnMenuRun(MenuRun run) noexcept;
    bool CommandsEnabled() const { return m_bCommandsEnabled; }

    bool ScrollTestRunning() const { return m_bScrollRunning; }

private:
    // The tests in the order a run chains them.
    enum ChainStep { StepScroll, StepMove, StepNothing, StepDone };
    struct ChainTest {
        bool RunSettingsRecord::*selected;
        std::int32_t TestOutcomeRecord::*flag;
        void (TestSequencer::*run)();
    };
    static const ChainTest kChain[StepDone];

    template <typename Step>
    void Guarded(Step step) noexcept;
    void AbandonRun() noexcept;

    // The tests themselves (the scroll test returns while its timer runs it).
    void StartScrollTest();
    void RunMoveTest();
    void RunNothingTest();

    // Runs the first selected test from `first` on, or ends the run.
    void RunChainFrom(ChainStep first);
    void StartAutomaticRun();
    void FindDriverManually();
    void EndRun();
    // The run's one recording; does nothing once the run has recorded.
    void RecordOutcomeOnce() noexcept;
    void BeginMenuRun();
    void ScrollStep();
    void FinishScrollTest();

    int SendStart(std::uint32_t testId);
    void SendStop(std::uint32_t testId);
    // The verdict of a stop request, or nothing when the request failed.
    std::optional<std::int32_t> SendStopForVerdict(std::uint32_t testId);
    void StoreVerdict(std::uint32_t testId, std::int32_t& flag, std::int32_t& result);

    RunSettingsRecord& m_settings;
    TestOutcomeRecord& m_outcome;
    ScrollStateRecord& m_state;
    bool& m_firstPaintPending;
    SequencerHost m_host;
    bool m_bCommandsEnabled = false;
    bool m_bScrollRunning = false;
    ChainStep m_firstUnfinished = StepScroll;  // where a failure would cut the chain
    bool m_bOutcomeRecorded = false;           // the run under way has recorded
};

}  // namespace orvanta
