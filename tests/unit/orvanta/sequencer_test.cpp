/*
 * Drives TestSequencer through whole runs against a fake host, then compares the log of platform
 * and driver steps, the outcome flags and the result dialogs with exact expectations. A test sets
 * up a Rig, adjusts the settings or the fake's answers, and calls Paint, which starts the run
 * through OnDraw and then feeds OnTimer until the scroll test is over. Manual runs continue from
 * there with menu commands, which do nothing before the first paint. Tables build a fresh Rig for
 * each row, except the menu test, whose steps share one Rig and therefore depend on their order.
 */
#include "orvanta/core/sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orvanta/core/command_line.h"
#include "fake_sequencer_host.h"
#include "orvanta/core/little_endian.h"

namespace orvanta {
namespace {

using test::FakeSequencerHost;
using Log = std::vector<std::string>;

// Owns the records, the fake host and the sequencer of one program instance. The sequencer works
// on these same records, so a test can change settings up to the moment of Paint and read outcome
// and state afterwards.
struct Rig {
    RunSettingsRecord settings;
    TestOutcomeRecord outcome;
    ScrollStateRecord state;
    bool firstPaint = true;
    FakeSequencerHost host{settings};
    // Must stay below the records and the host: members are initialised in declaration order, and
    // this initialiser uses all of them.
    TestSequencer seq{{settings, outcome, state, firstPaint}, host.Ports()};
    // Total over the life of the Rig, not per run: a second scroll test on the same Rig adds to
    // it.
    int ticks = 0;

    // The body runs after seq has been constructed, so these values reach the sequencer only
    // because it shares the settings record. A null driverName leaves the name and bDriverMissing
    // at their defaults, for tests that get the name from a dialog or from arguments.
    Rig(bool automatic, const char* driverName) {
        settings.bAutomatic = automatic;
        // The tests count the result dialogs and read their texts, so the result window is kept on
        // for automatic runs too.
        settings.bResultWindow = true;
        if (driverName != nullptr) {
            std::strcpy(settings.szDriverName, driverName);
            settings.bDriverMissing = false;
        }
    }
    // Delivers timer ticks while the scroll test's timer runs.
    void RunTicks() {
        // Stops when the timer is turned off or the scroll test ends, whichever comes first. The
        // cap turns a run that never ends into a failed expectation instead of a hang; it has to
        // stay above the longest legitimate run, which is 344000 ticks in the test with the
        // largest values.
        while (host.timerOn && seq.ScrollTestRunning() && ticks < 1000000) {
            ++ticks;
            seq.OnTimer();
        }
    }
    // OnDraw returns while a scroll test is still waiting for its timer, so the ticks have to
    // follow here. The last tick also carries the run onward: the move and do-nothing tests and
    // the recording happen inside that OnTimer call.
    void Paint() {
        seq.OnDraw();
        RunTicks();
    }
    // Flag values: 0 means the test was executed, 1 skipped, -1 no driver was found, -2 an error
    // in communicating with the driver. The verdict of the driver is separate and sits in
    // nScrollResult and nMoveResult.
    void ExpectFlags(std::int32_t scroll, std::int32_t move, std::int32_t nothing) const {
        EXPECT_EQ(outcome.nScrollFlag, scroll);
        EXPECT_EQ(outcome.nMoveFlag, move);
        EXPECT_EQ(outcome.nNothingFlag, nothing);
    }
};

// Builds the 40 positions of one trip around a square with corners at 0 and 10. Each side
// contributes ten points and leaves out the corner where the next side begins, so no point appears
// twice. The trip starts at (10,10) and ends at (10,9), one step short of the start, so that
// cycles can be joined without a repeated position.
std::vector<std::pair<int, int>> OneMoveCycle() {
    std::vector<std::pair<int, int>> p;
    for (int x = 10; x >= 1; --x) p.emplace_back(x, 10);
    for (int y = 10; y >= 1; --y) p.emplace_back(0, y);
    for (int x = 0; x <= 9; ++x) p.emplace_back(x, 0);
    for (int y = 0; y <= 9; ++y) p.emplace_back(10, y);
    return p;
}

TEST(TestSequencerTest, AutomaticDefaultRunScrollThenMoveThenQuit) {
    Rig rig(true, "modemsim");
    rig.host.verdict[TEST_ID_SCROLL] = 3;
    rig.host.verdict[TEST_ID_MOVE] = 1;
    rig.Paint();
    // Scroll and place lines that repeat are folded into one with a count, while sleeps are listed
    // one by one. START and STOP carry the test number: 100 is scroll, 101 move and 102
    // do-nothing.
    const Log expected = {
        "caption Orvanta", "link modemsim", "timer on",   "START 100",     "sleep 1000",  "scroll down x85",
        "scroll up x85",   "timer off",     "sleep 1000", "STOP 100",      "START 101",   "sleep 1000",
        "place x80",       "sleep 1000",    "STOP 101",   "result dialog", "delete pane", "quit",
    };
    EXPECT_EQ(rig.host.log, expected);
    // One pass in each direction, each of 85 scrolled lines plus one step that turns around, at
    // one tick a step: 2 * 86 = 172.
    EXPECT_EQ(rig.ticks, 2 * 86);
    std::vector<std::pair<int, int>> placements = OneMoveCycle();
    // A copy is needed because inserting a vector's own range into itself is not allowed. The
    // default move repeat is 2, so two cycles of 40 give the 80 placements in the log.
    const auto cycle = placements;
    placements.insert(placements.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(rig.host.placements, placements);
    // The do-nothing test is not selected by default, hence its 1. A bad verdict does not alter a
    // flag: the move test counts as executed although the driver answered 1.
    rig.ExpectFlags(0, 0, 1);
    EXPECT_EQ(rig.outcome.nScrollResult, 3);
    EXPECT_EQ(rig.outcome.nMoveResult, 1);
    EXPECT_EQ(rig.host.io.openHandles, 0);
    ASSERT_EQ(rig.host.sinks.dialogs.size(), 1u);
    EXPECT_EQ(rig.host.sinks.dialogs[0].moveResult, "There is a problem with your graphic card.");
    // A later paint starts nothing.
    rig.seq.OnDraw();
    EXPECT_EQ(rig.host.log.size(), expected.size());
}

TEST(TestSequencerTest, ScrollCountersSpeedThreeRepeatTwo) {
    Rig rig(true, "modemsim");
    rig.settings.bMoveTest = false;
    rig.settings.nScrollSpeed = 3;
    rig.settings.nScrollRepeat = 2;
    // Each pass scrolls 15 lines fewer than the count, so 100 lines give the 85 in the log. Two
    // repeats of down and up make four passes, and 4 * 86 is the 344 steps counted below.
    rig.host.lineCount = 100;
    rig.Paint();
    const Log expected = {
        "caption Orvanta", "link modemsim", "timer on",        "START 100",     "sleep 1000",
        "scroll down x85", "scroll up x85", "scroll down x85", "scroll up x85", "timer off",
        "sleep 1000",      "STOP 100",      "result dialog",   "delete pane",   "quit",
    };
    EXPECT_EQ(rig.host.log, expected);
    EXPECT_EQ(rig.ticks, 344 * 3);  // 344 steps, a step every third tick
    // The tick counter has to be back at zero, or the next scroll test would take its first step
    // too early.
    EXPECT_EQ(rig.state.nTickCount, 0);
    EXPECT_EQ(rig.state.nDirection, 1);  // back where it started
}

// One row per run: the setup and the exact sequence the platform and the
// driver see, with the flags recorded at the end.
struct RunCase {
    // Filled with __LINE__ so that a failure message points to the row in the table instead of the
    // shared loop.
    int line;
    const char* what;
    // Runs on a finished Rig before the first paint, so it can override anything the constructor
    // has set.
    std::function<void(Rig&)> setup;
    Log expected;
    // In the order of ExpectFlags: scroll, move, nothing.
    std::int32_t flags[3];
};

TEST(TestSequencerTest, AutomaticRunTable) {
    const RunCase cases[] = {
        {__LINE__,
         "no driver name",
         [](Rig& r) {
             // With no name there is nothing to open, so the log has no link line. An automatic
             // run does not ask for a name either; it records -1 for all three tests and quits.
             r.settings.szDriverName[0] = '\0';
             r.settings.bDriverMissing = true;
         },
         {"caption Orvanta", "result dialog", "delete pane", "quit"},
         {-1, -1, -1}},
        {__LINE__,
         "device does not open",
         [](Rig& r) { std::strcpy(r.settings.szDriverName, "absent"); },
         {"caption Orvanta", "link absent", "result dialog", "delete pane", "quit"},
         {-1, -1, -1}},
        {__LINE__,
         "every test deselected",
         [](Rig& r) { r.settings.bScrollTest = r.settings.bMoveTest = false; },
         {"caption Orvanta", "link modemsim", "result dialog", "delete pane", "quit"},
         {1, 1, 1}},
        {__LINE__,
         "do-nothing only",
         [](Rig& r) {
             // Leaves only the do-nothing test, which waits three times between START and STOP and
             // moves nothing on the screen.
             r.settings.bScrollTest = r.settings.bMoveTest = false;
             r.settings.bNothingTest = true;
         },
         {"caption Orvanta", "link modemsim", "START 102", "sleep 1000", "sleep 1000", "sleep 1000",
          "STOP 102", "result dialog", "delete pane", "quit"},
         {1, 1, 0}},
        {__LINE__,
         "do-nothing start refused",
         [](Rig& r) {
             r.settings.bScrollTest = r.settings.bMoveTest = false;
             r.settings.bNothingTest = true;
             // Any status other than 0 refuses the start. This test then sends a STOP at once,
             // still makes its three waits and sends the usual STOP, unlike the move test, which
             // ends directly after a refusal.
             r.host.startStatus[TEST_ID_NOTHING] = 9;
         },
         {"caption Orvanta", "link modemsim", "START 102", "STOP 102", "sleep 1000", "sleep 1000",
          "sleep 1000", "STOP 102", "result dialog", "delete pane", "quit"},
         {1, 1, -2}},
        {__LINE__,
         "scroll start refused, move still runs",
         [](Rig& r) {
             // The timer is requested before START, so a refused start has to turn it off again.
             // No STOP 100 is sent because the driver never began the test.
             r.host.startStatus[TEST_ID_SCROLL] = 1;
             r.settings.nMoveRepeat = 1;
         },
         {"caption Orvanta", "link modemsim", "timer on", "START 100", "sleep 1000", "timer off", "START 101",
          "sleep 1000", "place x40", "sleep 1000", "STOP 101", "result dialog", "delete pane", "quit"},
         {-2, 0, 1}},
        {__LINE__,
         "scroll timer not created: ends as a refused start",
         [](Rig& r) {
             // An id of 0 stands for a timer that could not be created. The driver has already
             // accepted START 100 by then, so STOP 100 must be sent, and the flag becomes -2
             // although both driver calls succeed.
             r.host.timerIdToGive = 0;
             r.settings.bMoveTest = false;
         },
         {"caption Orvanta", "link modemsim", "timer on", "START 100", "sleep 1000", "STOP 100", "timer off",
          "result dialog", "delete pane", "quit"},
         {-2, 1, 1}},
        {__LINE__,
         "move start refused: no movement, no stop",
         [](Rig& r) {
             r.settings.bScrollTest = false;
             r.host.startStatus[TEST_ID_MOVE] = -1;
         },
         {"caption Orvanta", "link modemsim", "START 101", "result dialog", "delete pane", "quit"},
         {1, -2, 1}},
        {__LINE__,
         "failed stop marks the test -2",
         [](Rig& r) {
             r.settings.bScrollTest = false;
             // Zero repeats keep placements out of the log; the waits before and after the
             // movement remain.
             r.settings.nMoveRepeat = 0;
             r.host.stopStatus[TEST_ID_MOVE] = 4;
         },
         {"caption Orvanta", "link modemsim", "START 101", "sleep 1000", "sleep 1000", "STOP 101",
          "result dialog", "delete pane", "quit"},
         {1, -2, 1}},
        {__LINE__,
         "do-nothing selected with the others runs after the move test",
         [](Rig& r) {
             r.settings.bNothingTest = true;
             // 16 lines leave 16 - 15 = 1 line to scroll per pass, which is why the scroll lines
             // carry no count.
             r.host.lineCount = 16;
             r.settings.nMoveRepeat = 1;
         },
         {"caption Orvanta", "link modemsim", "timer on",      "START 100",   "sleep 1000", "scroll down",
          "scroll up",       "timer off",     "sleep 1000",    "STOP 100",    "START 101",  "sleep 1000",
          "place x40",       "sleep 1000",    "STOP 101",      "START 102",   "sleep 1000", "sleep 1000",
          "sleep 1000",      "STOP 102",      "result dialog", "delete pane", "quit"},
         {0, 0, 0}},
        {__LINE__,
         "scroll and do-nothing, no move",
         [](Rig& r) {
             r.settings.bNothingTest = true;
             r.settings.bMoveTest = false;
             // The boundary case: 15 - 15 = 0 lines to scroll. Only turning steps happen, they
             // leave no trace in the log, and the test still counts as executed.
             r.host.lineCount = 15;
         },
         {"caption Orvanta", "link modemsim", "timer on", "START 100", "sleep 1000", "timer off",
          "sleep 1000", "STOP 100", "START 102", "sleep 1000", "sleep 1000", "sleep 1000", "STOP 102",
          "result dialog", "delete pane", "quit"},
         {0, 1, 0}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        Rig rig(true, "modemsim");
        c.setup(rig);
        rig.Paint();
        EXPECT_EQ(rig.host.log, c.expected);
        rig.ExpectFlags(c.flags[0], c.flags[1], c.flags[2]);
        EXPECT_EQ(rig.host.sinks.dialogs.size(), 1u);
        EXPECT_EQ(rig.host.io.openHandles, 0);
        // Read after the run, since the sequencer itself sets bDriverMissing when the device does
        // not open. The link object must exist exactly when a driver was found, and it outlives
        // the run without keeping a device handle open, as the handle count above shows.
        const bool linkKept = !rig.settings.bDriverMissing;
        EXPECT_EQ(rig.state.pDriverLink != nullptr, linkKept);
        // Every request to the driver uses a block of the same 36 bytes, whichever test it is for
        // and whether it starts or stops.
        for (const auto& block : rig.host.blocks) EXPECT_EQ(block.size(), 36u);
    }
}

TEST(TestSequencerTest, FailedStopKeepsThePreviousVerdict) {
    Rig rig(true, "modemsim");
    rig.settings.bScrollTest = false;
    rig.settings.nMoveRepeat = 0;
    // Preset to a value that differs from the fake's verdict of 0, so an overwritten result would
    // show.
    rig.outcome.nMoveResult = 3;
    rig.host.verdict[TEST_ID_MOVE] = 0;
    // The driver completes the stop with only the header: no verdict came back.
    rig.host.io.driver = [](std::vector<std::uint8_t>& b) {
        // The call itself completes with success, but only 32 of the 36 bytes come back. The
        // sequencer must judge by the returned size as well and treat the stop as failed.
        StoreLe32(b.data() + 12, 0);
        return test::DriverAnswer{test::DriverCompletion::Success, 32};
    };
    rig.Paint();
    rig.ExpectFlags(1, -2, 1);
    EXPECT_EQ(rig.outcome.nMoveResult, 3);
    EXPECT_EQ(rig.host.sinks.dialogs.at(0).moveFlag, "Error while communicating with driver");
}

TEST(TestSequencerTest, ScrollBoundsAlwaysEnd) {
    struct Row {
        int line;
        // The inputs may be zero or negative here, since the settings record can hold any int.
        int speed, repeat, lines;
        int ticks;
        int scrolled;
    };
    const Row rows[] = {
        {__LINE__, 0, 1, 20, 12, 10},  // speed 0 counts as 1: 2 passes of 5 + 1
        {__LINE__, -5, 1, 20, 12, 10},
        {__LINE__, 1, 0, 100, 1, 0},  // repeat 0: one turning step, nothing scrolled
        {__LINE__, 1, -3, 100, 1, 0},
        {__LINE__, 1, 2, 10, 4, 0},  // fewer than 15 lines: turning steps only
        {__LINE__, 2, 1, 0, 4, 0},
    };
    // Worked example for the first row: 20 lines give 5 scrolled lines and one turning step per
    // pass, so two passes take 2 * 6 = 12 ticks and scroll 10 lines. In the last row nothing
    // scrolls, and two turning steps at speed 2 take 4 ticks.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line);
        Rig rig(true, "modemsim");
        rig.settings.bMoveTest = false;
        rig.settings.nScrollSpeed = r.speed;
        rig.settings.nScrollRepeat = r.repeat;
        rig.host.lineCount = r.lines;
        rig.Paint();
        EXPECT_EQ(rig.ticks, r.ticks);
        int scrolled = 0;
        for (const std::string& l : rig.host.log) {
            if (l.rfind("scroll", 0) != 0) continue;
            const std::size_t x = l.find(" x");
            // A folded line such as "scroll down x5" counts 5; a line without a count stands for a
            // single scroll.
            scrolled += x == std::string::npos ? 1 : std::stoi(l.substr(x + 2));
        }
        EXPECT_EQ(scrolled, r.scrolled);
        EXPECT_EQ(rig.host.log.back(), "quit");
        rig.ExpectFlags(0, 1, 1);
    }
}

// The largest counts and speeds a command line can give still make an
// automatic run that ends: each test runs its bounded number of steps.
TEST(TestSequencerTest, AutomaticRunWithTheLargestValuesEnds) {
    Rig rig(true, nullptr);
    // The settings come from the argument parser instead of direct assignment, so this covers
    // parsing and running together. The last number does not even fit in 32 bits.
    PrepareRunSettings(rig.settings,
                       {"/A", "/TS2147483647", "/TM2147483647", "/US99999999999", "/N", "modemsim"});
    rig.host.lineCount = 100;
    rig.Paint();
    // 2 x 100 passes of 85 lines and a turning step, 20 ticks a step.
    EXPECT_EQ(rig.ticks, 2 * kScrollRepeatLimit * (100 - 15 + 1) * kScrollSpeedLimit);
    EXPECT_EQ(rig.host.placements.size(), static_cast<std::size_t>(40 * kMoveRepeatLimit));
    ASSERT_FALSE(rig.host.log.empty());
    EXPECT_EQ(rig.host.log.back(), "quit");
    EXPECT_EQ(rig.host.sinks.dialogs.size(), 1u);
    // All three flags are 0 because these arguments also select the do-nothing test, which the
    // defaults leave out.
    rig.ExpectFlags(0, 0, 0);
}

TEST(TestSequencerTest, MoveRepeatZeroStillStartsWaitsAndStops) {
    Rig rig(true, "modemsim");
    rig.settings.bScrollTest = false;
    rig.settings.nMoveRepeat = 0;
    rig.Paint();
    const Log expected = {"caption Orvanta", "link modemsim", "START 101",   "sleep 1000", "sleep 1000",
                          "STOP 101",        "result dialog", "delete pane", "quit"};
    EXPECT_EQ(rig.host.log, expected);
    EXPECT_TRUE(rig.host.placements.empty());
}

TEST(TestSequencerTest, ManualDriverNameDialogUntilADeviceOpens) {
    Rig rig(false, nullptr);
    // Each answer is the button, true for OK, and the entered name. A name whose device does not
    // open brings the dialog back, so three answers are used up before the link holds.
    rig.host.nameDialogAnswers = {{true, "wrong1"}, {true, "wrong2"}, {true, "modemsim"}};
    rig.Paint();
    const Log expected = {"caption Orvanta", "name dialog", "link wrong1",  "name dialog",
                          "link wrong2",     "name dialog", "link modemsim"};
    EXPECT_EQ(rig.host.log, expected);
    EXPECT_STREQ(rig.settings.szDriverName, "modemsim");
    EXPECT_FALSE(rig.settings.bDriverMissing);
    ASSERT_NE(rig.state.pDriverLink, nullptr);
    EXPECT_EQ(rig.state.pDriverLink->GetDevicePath(), "\\\\.\\modemsim");
    EXPECT_TRUE(rig.seq.CommandsEnabled());
    EXPECT_TRUE(rig.host.blocks.empty());  // no test runs by itself
}

TEST(TestSequencerTest, ManualNameFromCommandLineTriedFirstThenCancel) {
    Rig rig(false, "absent");
    // The false answer cancels the dialog, which is the only way out of the loop while no device
    // opens.
    rig.host.nameDialogAnswers = {{true, "also-absent"}, {false, ""}};
    rig.Paint();
    const Log expected = {"caption Orvanta", "link absent",   "name dialog", "link also-absent",
                          "name dialog",     "result dialog", "delete pane", "quit"};
    EXPECT_EQ(rig.host.log, expected);
    EXPECT_TRUE(rig.settings.bAutomatic);  // shut down as an automatic run
    EXPECT_TRUE(rig.settings.bDriverMissing);
    EXPECT_EQ(rig.state.pDriverLink, nullptr);
    rig.ExpectFlags(-1, -1, -1);
    EXPECT_EQ(rig.host.sinks.dialogs.at(0).scrollFlag, "No driver was found");
}

TEST(TestSequencerTest, MenuCommandsRunOneTestWithCommandsDisabled) {
    Rig rig(false, "modemsim");
    rig.settings.nMoveRepeat = 1;
    rig.host.lineCount = 16;

    // Before the first paint every command is disabled and does nothing.
    EXPECT_FALSE(rig.seq.CommandsEnabled());
    // Both calls come before OnDraw has looked for a driver, so they must leave no line in the log
    // at all.
    rig.seq.OnMenuRun(MenuRun::Move);
    rig.seq.OnSettings();
    EXPECT_TRUE(rig.host.log.empty());

    rig.Paint();
    ASSERT_TRUE(rig.seq.CommandsEnabled());
    std::vector<bool> enabledDuringTests;
    // The waits happen in the middle of a test, which makes them the place to sample whether
    // commands are disabled while a test is working inside a single call.
    rig.host.onSleep = [&] { enabledDuringTests.push_back(rig.seq.CommandsEnabled()); };

    struct Step {
        const char* what;
        std::function<void(TestSequencer&)> command;
        Log expected;
        // The selection flags as the command leaves them, in the order scroll, move, nothing. A
        // menu run overwrites the user's selection, and the next step starts from that.
        bool selections[3];
        std::int32_t flags[3];
    };
    const Step steps[] = {
        {"scroll",
         [](TestSequencer& t) { t.OnMenuRun(MenuRun::Scroll); },
         {"timer on", "START 100", "sleep 1000", "scroll down", "scroll up", "timer off", "sleep 1000",
          "STOP 100", "result dialog"},
         {true, false, false},
         {0, 1, 1}},
        {"move",
         [](TestSequencer& t) { t.OnMenuRun(MenuRun::Move); },
         {"START 101", "sleep 1000", "place x40", "sleep 1000", "STOP 101", "result dialog"},
         {false, true, false},
         {1, 0, 1}},
        {"nothing",
         [](TestSequencer& t) { t.OnMenuRun(MenuRun::Nothing); },
         {"START 102", "sleep 1000", "sleep 1000", "sleep 1000", "STOP 102", "result dialog"},
         {false, false, true},
         {1, 1, 0}},
        // "&All tests" runs scroll and move; the do-nothing test is reported skipped.
        {"all",
         [](TestSequencer& t) { t.OnMenuRun(MenuRun::All); },
         {"timer on", "START 100", "sleep 1000", "scroll down", "scroll up", "timer off", "sleep 1000",
          "STOP 100", "START 101", "sleep 1000", "place x40", "sleep 1000", "STOP 101", "result dialog"},
         {true, true, false},
         {0, 0, 1}},
        {"settings",
         [](TestSequencer& t) { t.OnSettings(); },
         {"settings dialog"},
         {true, true, false},
         {0, 0, 1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rig.host.log.clear();
        s.command(rig.seq);
        // A scroll test returns from the command with its timer running, so further commands can
        // arrive in between. The other tests finish inside the command and skip this branch.
        if (rig.seq.ScrollTestRunning()) {
            EXPECT_FALSE(rig.seq.CommandsEnabled());
            rig.seq.OnMenuRun(MenuRun::Move);  // ignored while a test runs
            rig.seq.OnSettings();
            rig.RunTicks();
        }
        EXPECT_EQ(rig.host.log, s.expected);
        EXPECT_TRUE(rig.seq.CommandsEnabled());
        EXPECT_EQ(rig.settings.bScrollTest, s.selections[0]);
        EXPECT_EQ(rig.settings.bMoveTest, s.selections[1]);
        EXPECT_EQ(rig.settings.bNothingTest, s.selections[2]);
        rig.ExpectFlags(s.flags[0], s.flags[1], s.flags[2]);
    }
    // Without this check the loop below would pass even if the hook had never been called.
    EXPECT_FALSE(enabledDuringTests.empty());
    for (bool enabled : enabledDuringTests) EXPECT_FALSE(enabled);
    // Index 3 is the "all" step: the first paint of a manual run and the settings step show no
    // result dialog.
    EXPECT_EQ(rig.host.sinks.dialogs.at(3).nothingFlag, "Skipped ");
}

// The settings command is an entry point like the others: what fails inside
// the dialog stays inside, and the menu goes on working.
TEST(TestSequencerTest, AFailingSettingsDialogLeavesTheMenuWorking) {
    Rig rig(false, "modemsim");
    rig.Paint();
    rig.host.log.clear();
    // The fake writes the line to its log and then throws, so the failing step still appears in
    // the expected sequence.
    rig.host.failAt = "settings dialog";
    EXPECT_NO_THROW(rig.seq.OnSettings());
    EXPECT_TRUE(rig.seq.CommandsEnabled());
    rig.seq.OnMenuRun(MenuRun::Nothing);
    const Log expected = {"settings dialog", "START 102", "sleep 1000",   "sleep 1000",
                          "sleep 1000",      "STOP 102",  "result dialog"};
    EXPECT_EQ(rig.host.log, expected);
    rig.ExpectFlags(1, 1, 0);
}

TEST(TestSequencerTest, ManualRefusedStartIsNotReportedByTheNextRun) {
    Rig rig(false, "modemsim");
    rig.settings.nMoveRepeat = 0;
    rig.Paint();
    rig.host.startStatus[TEST_ID_MOVE] = 2;
    rig.seq.OnMenuRun(MenuRun::Move);
    rig.ExpectFlags(1, -2, 1);
    EXPECT_EQ(rig.host.sinks.dialogs.back().moveFlag, "Error while communicating with driver");

    // The same Rig goes on with the refusal removed, so a -2 left over from the first run would
    // show up in the second one's flags.
    rig.host.startStatus.clear();
    rig.host.verdict[TEST_ID_MOVE] = 3;
    rig.seq.OnMenuRun(MenuRun::Move);
    rig.ExpectFlags(1, 0, 1);
    EXPECT_EQ(rig.outcome.nMoveResult, 3);
    EXPECT_EQ(rig.host.sinks.dialogs.back().moveFlag, "Test was executed ");
    EXPECT_FALSE(rig.host.log.back() == "quit");
}

// A step that throws (the driver link, the window system, an allocation)
// ends the run all the same: what is known is recorded, the device is
// closed, and an automatic run quits.
TEST(TestSequencerTest, AFailingStepStillEndsTheRun) {
    struct FailureCase {
        int line;
        const char* what;
        bool automatic;
        const char* failAt;
        // How many times the chosen step throws before it works again.
        int failures;
        Log tail;  // the last lines of the log
        // A test finished before the failure keeps its 0, and a selected test that did not finish
        // gets -2 even if it never started. A link that throws also gives -2, not the -1 of a
        // device that merely does not open.
        std::int32_t flags[3];
        // Zero where the dialog itself throws, because the fake then stores no dialog.
        int dialogs;  // result dialogs shown
    };
    const FailureCase cases[] = {
        {__LINE__,
         "scroll stop throws inside the driver link",
         true,
         "STOP 100",
         1,
         {"sleep 1000", "STOP 100", "timer off", "result dialog", "delete pane", "quit"},
         {-2, -2, -2},
         1},
        {__LINE__,
         "a window placement throws",
         true,
         "place",
         1,
         {"START 101", "sleep 1000", "place", "timer off", "result dialog", "delete pane", "quit"},
         {0, -2, -2},
         1},
        {__LINE__,
         "the do-nothing stop throws",
         true,
         "STOP 102",
         1,
         {"sleep 1000", "STOP 102", "timer off", "result dialog", "delete pane", "quit"},
         {0, 0, -2},
         1},
        {__LINE__,
         "the driver link cannot be made",
         true,
         "link modemsim",
         1,
         {"caption Orvanta", "link modemsim", "timer off", "result dialog", "delete pane", "quit"},
         {-2, -2, -2},
         1},
        // An output of the recording that fails is lost alone: the
        // recording returns, and the run ends as usual.
        {__LINE__,
         "the result dialog throws",
         true,
         "result dialog",
         1,
         {"STOP 102", "result dialog", "delete pane", "quit"},
         {0, 0, 0},
         0},
        {__LINE__,
         "manual menu run: the result dialog throws",
         false,
         "result dialog",
         1,
         {"sleep 1000", "STOP 101", "result dialog"},
         {1, 0, 1},
         0},
        {__LINE__,
         "manual menu run: the move stop throws",
         false,
         "STOP 101",
         1,
         {"START 101", "sleep 1000", "place x40", "sleep 1000", "STOP 101", "timer off", "result dialog"},
         {1, -2, 1},
         1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        Rig rig(c.automatic, "modemsim");
        // Selects all three tests for the automatic rows; in the manual rows the menu command
        // replaces the selection with the move test alone.
        rig.settings.bNothingTest = true;
        rig.settings.nMoveRepeat = 1;
        rig.host.lineCount = 16;
        rig.host.failAt = c.failAt;
        rig.host.failures = c.failures;
        rig.Paint();
        if (!c.automatic) {
            rig.seq.OnMenuRun(MenuRun::Move);
            EXPECT_TRUE(rig.seq.CommandsEnabled());
        }
        // Has to be a fatal check: with a shorter log the iterator arithmetic below would reach
        // before the beginning.
        ASSERT_GE(rig.host.log.size(), c.tail.size());
        EXPECT_EQ(Log(rig.host.log.end() - static_cast<std::ptrdiff_t>(c.tail.size()), rig.host.log.end()),
                  c.tail);
        rig.ExpectFlags(c.flags[0], c.flags[1], c.flags[2]);
        EXPECT_EQ(rig.host.sinks.dialogs.size(), static_cast<std::size_t>(c.dialogs));
        EXPECT_EQ(rig.host.io.openHandles, 0);
        EXPECT_FALSE(rig.seq.ScrollTestRunning());
        // The failure path turns the timer off in every case, even when no timer is running, which
        // is why "timer off" appears in tails where the scroll test had already ended.
        EXPECT_FALSE(rig.host.timerOn);
    }
}

// A step of the run's end that fails after the recording (deleting the pane,
// the quit request) is done again on its own; the outcome, recorded once,
// is neither recorded again (a second result dialog) nor changed.
TEST(TestSequencerTest, AStepAfterTheRecordingThatFailsDoesNotRecordAgain) {
    struct EndCase {
        int line;
        const char* what;
        bool automatic;
        bool driverPresent;
        const char* failAt;
        // With 2 the repeated deletion fails as well, and the quit request must still follow, so
        // that row expects the same tail as a single failure.
        int failures;
        Log tail;  // the last lines of the log
        std::int32_t flags[3];
    };
    const EndCase cases[] = {
        {__LINE__,
         "deleting the pane throws",
         true,
         true,
         "delete pane",
         1,
         {"STOP 101", "result dialog", "delete pane", "timer off", "delete pane", "quit"},
         {0, 0, 1}},
        {__LINE__,
         "deleting the pane throws every time",
         true,
         true,
         "delete pane",
         2,
         {"STOP 101", "result dialog", "delete pane", "timer off", "delete pane", "quit"},
         {0, 0, 1}},
        {__LINE__,
         "the quit request throws",
         true,
         true,
         "quit",
         1,
         {"result dialog", "delete pane", "quit", "timer off", "delete pane", "quit"},
         {0, 0, 1}},
        {__LINE__,
         "no device: deleting the pane throws",
         true,
         false,
         "delete pane",
         1,
         {"link modemsim", "result dialog", "delete pane", "timer off", "delete pane", "quit"},
         {-1, -1, -1}},
        {__LINE__,
         "manual, the driver-name dialog cancelled: deleting the pane throws",
         false,
         false,
         "delete pane",
         1,
         {"name dialog", "result dialog", "delete pane", "timer off", "delete pane", "quit"},
         {-1, -1, -1}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        Rig rig(c.automatic, "modemsim");
        rig.settings.nMoveRepeat = 1;
        rig.host.lineCount = 16;
        // Without devices the name from the constructor fails to open: an automatic run then ends
        // with -1 flags, and a manual one goes on to the name dialog.
        if (!c.driverPresent) rig.host.io.devices.clear();
        rig.host.failAt = c.failAt;
        rig.host.failures = c.failures;
        rig.Paint();
        ASSERT_GE(rig.host.log.size(), c.tail.size());
        EXPECT_EQ(Log(rig.host.log.end() - static_cast<std::ptrdiff_t>(c.tail.size()), rig.host.log.end()),
                  c.tail);
        // The repeated end starts again at "timer off" and covers both the pane and the quit
        // request, so those lines may occur twice while the result dialog may not.
        EXPECT_EQ(std::count(rig.host.log.begin(), rig.host.log.end(), "result dialog"), 1);
        EXPECT_EQ(rig.host.sinks.dialogs.size(), 1u);
        rig.ExpectFlags(c.flags[0], c.flags[1], c.flags[2]);
        // Also holds for the manual row: cancelling the name dialog switches the run to automatic,
        // and the failure afterwards must not undo that.
        EXPECT_TRUE(rig.settings.bAutomatic) << "the program does not shut down as a finished run";
        EXPECT_EQ(rig.host.io.openHandles, 0);
    }
}

}  // namespace
}  // namespace orvanta
