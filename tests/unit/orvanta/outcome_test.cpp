/*
 * Checks how a run's outcome is settled, put into words and written to the result dialog, the
 * registry and a file. A settings record selects the outputs and an outcome record supplies flags
 * and verdicts; the recorder passes them to FakeOutcomeSinks, which logs its calls as text, so
 * tests can compare order as well as content. The sinks open only files that already exist, so a
 * test that wants file output must first put an entry in sinks.files. Flags are settled before the
 * texts are chosen or anything is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fake_outcome_sinks.h"
#include "orvanta/core/outcome_recorder.h"

namespace orvanta {
namespace {

using test::FakeOutcomeSinks;
using Events = std::vector<std::string>;

// The key path without its root. The fake files it under "HKLM:" plus this text, so the settings
// and the lookups below have to share it.
const std::string kSub = "Soft\\HostBasedModemData\\Parameters\\PropPage\\TestApp";

// Turns on the three outputs for an automatic run with a driver present. The choice of tests stays
// at the record's defaults, so a test that depends on it sets it itself. The paths are copied into
// fixed arrays and must fit with their terminator.
RunSettingsRecord AllSinks() {
    RunSettingsRecord s;
    s.bAutomatic = true;
    s.bDriverMissing = false;
    s.bResultWindow = true;
    s.bResultRegistry = true;
    s.bResultFile = true;
    std::strcpy(s.szRegistryPath, ("HKEY_LOCAL_MACHINE\\" + kSub).c_str());
    std::strcpy(s.szResultFile, "C:\\result.bin");
    return s;
}

// The index counts 4-byte values, not bytes, so the data must hold at least 4 * (index + 1) bytes.
// Bytes are widened to unsigned before shifting so that the top one does not shift into a sign
// bit; FE FF FF FF gives -2.
std::int32_t FileInt(const std::vector<std::uint8_t>& data, std::size_t index) {
    const std::uint8_t* p = data.data() + 4 * index;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (std::uint32_t{p[1]} << 8) |
                                     (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}

TEST(RecordOutcomeTest, DialogThenRegistryThenFileInOrder) {
    RunSettingsRecord s = AllSinks();
    // The nothing test is deselected but keeps a verdict of 9: its flag must settle to 1 while the
    // 9 is still written out unchanged.
    s.bNothingTest = false;
    TestOutcomeRecord o;
    o.nScrollResult = 3;
    o.nMoveFlag = kFlagDriverError;
    o.nMoveResult = 7;
    o.nNothingResult = 9;
    FakeOutcomeSinks sinks;
    // An empty entry makes the file exist; without it the open would fail and no write would
    // follow.
    sinks.files["C:\\result.bin"] = {};
    RecordOutcome(s, o, sinks);

    // The registry gets Running last, after the flags and verdicts, while the file has it first.
    // The file takes seven separate 4-byte writes at offsets 0 to 24, 28 bytes in total.
    const Events expected = {
        "dialog",          "create HKLM:" + kSub, "set ScrollFlag=0",    "set ScrollResult=3",
        "set MoveFlag=-2", "set MoveResult=7",    "set NothingFlag=1",   "set NothingResult=9",
        "set Running=1",   "close key",           "open C:\\result.bin", "write 4@0",
        "write 4@4",       "write 4@8",           "write 4@12",          "write 4@16",
        "write 4@20",      "write 4@24",          "close file",
    };
    EXPECT_EQ(sinks.events, expected);
    const std::vector<std::uint8_t> file = sinks.files["C:\\result.bin"];
    ASSERT_EQ(file.size(), 28u);
    // Running first, then flag and verdict for scroll, move and nothing in turn. The -2 is value 3
    // and so starts at byte 12.
    const std::int32_t want[7] = {1, 0, 3, -2, 7, 1, 9};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(FileInt(file, i), want[i]) << "value " << i;
    EXPECT_EQ(file[12], 0xFE);  // -2 little-endian two's complement
    EXPECT_EQ(file[15], 0xFF);
}

TEST(RecordOutcomeTest, SettlesFlags) {
    struct Row {
        int line;
        bool missing, scroll, move, nothing;
        // Both arrays are in the order scroll, move, nothing.
        std::int32_t before[3];
        std::int32_t after[3];
    };
    // A missing driver sets the three flags to -1, even over an earlier -2. Otherwise a -2 stays,
    // whether or not the test is selected, as the move flag in the fourth row shows. What remains
    // becomes 0 for a selected test and 1 for a deselected one, whatever it held before: in that
    // same row the nothing flag goes from 1 to 0.
    const Row rows[] = {
        {__LINE__, true, true, true, false, {-2, 0, 0}, {-1, -1, -1}},
        {__LINE__, false, true, true, false, {0, 0, 0}, {0, 0, 1}},
        {__LINE__, false, false, false, false, {1, 0, 0}, {1, 1, 1}},
        {__LINE__, false, true, false, true, {-2, -2, 1}, {-2, -2, 0}},
        {__LINE__, false, false, true, false, {-2, 0, 0}, {-2, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line);
        RunSettingsRecord s;
        s.bDriverMissing = r.missing;
        s.bScrollTest = r.scroll;
        s.bMoveTest = r.move;
        s.bNothingTest = r.nothing;
        TestOutcomeRecord o;
        o.nScrollFlag = r.before[0];
        o.nMoveFlag = r.before[1];
        o.nNothingFlag = r.before[2];
        o.nScrollResult = 5;
        SettleFlags(s, o);
        EXPECT_EQ(o.nScrollFlag, r.after[0]);
        EXPECT_EQ(o.nMoveFlag, r.after[1]);
        EXPECT_EQ(o.nNothingFlag, r.after[2]);
        EXPECT_EQ(o.nScrollResult, 5);  // verdicts are never touched
    }
}

TEST(ResultTextsTest, EverySituation) {
    struct Row {
        int line;
        bool missing, selected;
        std::int32_t flag, verdict;
        const char* scrollFlag;  // the scroll field's text; move/nothing differ only when skipped
        const char* otherFlag;
        const char* result;
    };
    // The order of the checks matters: missing driver first, then a deselected test, then the
    // error flag, and only then the verdict. Verdicts 0, 1 and 3 have their own text and the
    // others tried here, 2 and -1, share the undefined one. Without a verdict the text is a single
    // space, not an empty string. The comparison is exact, including trailing spaces and spelling.
    const Row rows[] = {
        {__LINE__, true, true, 0, 0, "No driver was found", "No driver was found", " "},
        {__LINE__, false, false, 1, 0, "Skipped", "Skipped ", " "},
        {__LINE__, false, false, -2, 0, "Skipped", "Skipped ", " "},  // by the selection, not the flag
        {__LINE__, false, true, -2, 0, "Error while communicating with driver",
         "Error while communicating with driver", " "},
        {__LINE__, false, true, 0, 0, "Test was executed ", "Test was executed ", "Test is successful."},
        {__LINE__, false, true, 0, 1, "Test was executed ", "Test was executed ",
         "There is a problem with your graphic card."},
        {__LINE__, false, true, 0, 3, "Test was executed ", "Test was executed ",
         "Can't determinate if a problem was coused by your graphic card."},
        {__LINE__, false, true, 0, 2, "Test was executed ", "Test was executed ", "Undefined result code."},
        {__LINE__, false, true, 0, -1, "Test was executed ", "Test was executed ", "Undefined result code."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line);
        RunSettingsRecord s;
        s.bDriverMissing = r.missing;
        // The three tests get the same input, so a difference between their texts can only come
        // from the wording of each field.
        s.bScrollTest = s.bMoveTest = s.bNothingTest = r.selected;
        TestOutcomeRecord o;
        o.nScrollFlag = o.nMoveFlag = o.nNothingFlag = r.flag;
        o.nScrollResult = o.nMoveResult = o.nNothingResult = r.verdict;
        const ResultDialogTexts t = ChooseResultTexts(s, o);
        EXPECT_EQ(t.scrollFlag, r.scrollFlag);
        EXPECT_EQ(t.moveFlag, r.otherFlag);
        EXPECT_EQ(t.nothingFlag, r.otherFlag);
        EXPECT_EQ(t.scrollResult, r.result);
        EXPECT_EQ(t.moveResult, r.result);
        EXPECT_EQ(t.nothingResult, r.result);
    }
}

TEST(ResultTextsTest, EachTestOnItsOwn) {
    RunSettingsRecord s;
    s.bDriverMissing = false;
    s.bScrollTest = true;
    s.bMoveTest = false;
    s.bNothingTest = false;
    TestOutcomeRecord o;
    o.nScrollResult = 3;
    // A leftover verdict on a deselected test: its text must stay blank and not report a graphics
    // card problem.
    o.nMoveResult = 1;
    SettleFlags(s, o);
    const ResultDialogTexts t = ChooseResultTexts(s, o);
    EXPECT_EQ(t.scrollFlag, "Test was executed ");
    EXPECT_EQ(t.scrollResult, "Can't determinate if a problem was coused by your graphic card.");
    EXPECT_EQ(t.moveFlag, "Skipped ");
    EXPECT_EQ(t.moveResult, " ");
    EXPECT_EQ(t.nothingFlag, "Skipped ");
}

TEST(ResultKeyPathTest, SplitTable) {
    struct Row {
        int line;
        const char* path;
        bool found;
        // Compared only when found is true; in the other rows root and subkey are just fillers.
        RegistryRoot root;
        const char* subkey;
    };
    // The path splits at its first backslash and the rest is kept as it is, further backslashes
    // included. The root name must match exactly, so lower case, a trailing space, a short form or
    // a leading backslash finds nothing. A root with a bare backslash gives an empty subkey, but a
    // root with no backslash at all is not accepted.
    const Row rows[] = {
        {__LINE__, "HKEY_LOCAL_MACHINE\\A\\B", true, RegistryRoot::LocalMachine, "A\\B"},
        {__LINE__, "HKEY_CURRENT_USER\\Soft", true, RegistryRoot::CurrentUser, "Soft"},
        {__LINE__, "HKEY_CLASSES_ROOT\\x", true, RegistryRoot::ClassesRoot, "x"},
        {__LINE__, "HKEY_USERS\\.DEFAULT\\y", true, RegistryRoot::Users, ".DEFAULT\\y"},
        {__LINE__, "HKEY_LOCAL_MACHINE\\HostBasedModemData\\Parameters\\PropPage\\TestApp", true,
         RegistryRoot::LocalMachine, "HostBasedModemData\\Parameters\\PropPage\\TestApp"},
        {__LINE__, "HKEY_USERS\\", true, RegistryRoot::Users, ""},
        {__LINE__, "hkey_local_machine\\A", false, RegistryRoot::Users, ""},
        {__LINE__, "HKEY_LOCAL_MACHINE \\A", false, RegistryRoot::Users, ""},
        {__LINE__, "HKLM\\A", false, RegistryRoot::Users, ""},
        {__LINE__, "HKEY_LOCAL_MACHINE", false, RegistryRoot::Users, ""},
        {__LINE__, "\\HKEY_LOCAL_MACHINE\\A", false, RegistryRoot::Users, ""},
        {__LINE__, "", false, RegistryRoot::Users, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line << ": " << r.path);
        const auto parsed = ParseResultKeyPath(r.path);
        ASSERT_EQ(parsed.has_value(), r.found);
        if (!parsed) continue;
        EXPECT_EQ(parsed->root, r.root);
        EXPECT_EQ(parsed->subkey, r.subkey);
    }
}

TEST(RecordOutcomeTest, UnknownRootWritesNoRegistryButTheRestGoesOn) {
    RunSettingsRecord s = AllSinks();
    std::strcpy(s.szRegistryPath, ("hkey_local_machine\\" + kSub).c_str());
    TestOutcomeRecord o;
    FakeOutcomeSinks sinks;
    sinks.files["C:\\result.bin"] = {};
    RecordOutcome(s, o, sinks);
    // The fake adds an entry as soon as a key is made, so an empty map shows that no key was
    // created, not merely that no value was set.
    EXPECT_TRUE(sinks.registry.empty());
    EXPECT_EQ(sinks.events.front(), "dialog");
    EXPECT_EQ(sinks.events.back(), "close file");
    EXPECT_EQ(sinks.files["C:\\result.bin"].size(), 28u);
}

TEST(RecordOutcomeTest, ResultFileKeepsBytesBehindAndIsNeverCreated) {
    RunSettingsRecord s = AllSinks();
    s.bResultWindow = false;
    s.bResultRegistry = false;
    TestOutcomeRecord o;
    FakeOutcomeSinks sinks;
    // Longer than the 28 bytes of a result and filled with a recognisable byte, so that truncation
    // or a write too far would show.
    sinks.files["C:\\result.bin"] = std::vector<std::uint8_t>(100, 0xBD);
    RecordOutcome(s, o, sinks);
    const auto& data = sinks.files["C:\\result.bin"];
    ASSERT_EQ(data.size(), 100u);
    EXPECT_EQ(FileInt(data, 0), 1);
    for (std::size_t i = 28; i < 100; ++i) ASSERT_EQ(data[i], 0xBD) << "byte " << i;

    // Missing file: not created; the registry before it was still written.
    s.bResultRegistry = true;
    FakeOutcomeSinks missing;
    RecordOutcome(s, o, missing);
    EXPECT_TRUE(missing.files.empty());
    EXPECT_EQ(missing.registry["HKLM:" + kSub]["Running"], 1);
    // The open is the last event: no file object came back, so there is nothing to write to or
    // close.
    EXPECT_EQ(missing.events.back(), "open C:\\result.bin");
}

TEST(RecordOutcomeTest, FailedWriteStopsTheFileAndClosesIt) {
    RunSettingsRecord s = AllSinks();
    s.bResultWindow = false;
    s.bResultRegistry = false;
    TestOutcomeRecord o;
    FakeOutcomeSinks sinks;
    sinks.files["C:\\result.bin"] = {};
    // The writes at offsets 0 and 4 use up the budget. The third is logged before it returns
    // false, so it appears in the events, and no fourth may follow it.
    sinks.writesBeforeFailure = 2;
    RecordOutcome(s, o, sinks);
    const Events expected = {"open C:\\result.bin", "write 4@0", "write 4@4", "write 4@8", "close file"};
    EXPECT_EQ(sinks.events, expected);
}

// An output that throws (the platform, an allocation) loses only itself: the
// key or file it opened is closed, the outputs after it are still written, and
// the recording returns, so its caller never has a reason to record again.
TEST(RecordOutcomeTest, AnOutputThatThrowsLosesOnlyItself) {
    struct Case {
        int line;
        const char* throwsAt;
        Events lastEvents;      // the recording's events from the one that throws on
        std::size_t fileBytes;  // what the file holds afterwards
        bool runningWritten;    // "Running" = 1 in the registry
    };
    // The fake throws after logging a call but before carrying it out. A throw at "set MoveFlag"
    // therefore skips the rest of the key, Running included, and the next event is its close. A
    // throw at "write 4@8" leaves the 8 bytes already written. In both cases the unwinding closes
    // what was open.
    const Case cases[] = {
        {__LINE__, "dialog", {"dialog", "create HKLM:" + kSub}, 28, true},
        {__LINE__, "create", {"create HKLM:" + kSub, "open C:\\result.bin"}, 28, false},
        {__LINE__, "set MoveFlag", {"set MoveFlag=0", "close key", "open C:\\result.bin"}, 28, false},
        {__LINE__, "open", {"open C:\\result.bin"}, 0, true},
        {__LINE__, "write 4@8", {"write 4@8", "close file"}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.throwsAt);
        const RunSettingsRecord s = AllSinks();
        TestOutcomeRecord o;
        FakeOutcomeSinks sinks;
        sinks.files["C:\\result.bin"] = {};
        sinks.throwsAt = c.throwsAt;
        RecordOutcome(s, o, sinks);
        // The fake clears throwsAt when it throws, so text left here means the row's prefix
        // matched no call and the row tested nothing.
        EXPECT_TRUE(sinks.throwsAt.empty()) << "the failing call was never made";
        const auto from = std::find_if(sinks.events.begin(), sinks.events.end(),
                                       [&](const std::string& e) { return e.rfind(c.throwsAt, 0) == 0; });
        ASSERT_NE(from, sinks.events.end());
        // Only as many events as the row lists are compared, so a row can stop at the open without
        // spelling out the writes behind it.
        const Events tail(
            from, std::min(from + static_cast<std::ptrdiff_t>(c.lastEvents.size()), sinks.events.end()));
        EXPECT_EQ(tail, c.lastEvents);
        EXPECT_EQ(sinks.files["C:\\result.bin"].size(), c.fileBytes);
        // If creating the key threw, this lookup makes an empty entry, and the count is 0 as the
        // row expects.
        EXPECT_EQ(sinks.registry["HKLM:" + kSub].count("Running"), c.runningWritten ? 1u : 0u);
    }
}

TEST(RecordOutcomeTest, DialogOnlyWritesNothingOutside) {
    RunSettingsRecord s;
    s.bResultWindow = true;
    s.bDriverMissing = true;
    TestOutcomeRecord o;
    FakeOutcomeSinks sinks;
    RecordOutcome(s, o, sinks);
    EXPECT_EQ(sinks.events, Events{"dialog"});
    ASSERT_EQ(sinks.dialogs.size(), 1u);
    EXPECT_EQ(sinks.dialogs[0].moveFlag, "No driver was found");
    // RecordOutcome settles the flags in the caller's own record, so the -1 for a missing driver
    // is visible here after the call.
    EXPECT_EQ(o.nMoveFlag, -1);
}

TEST(MarkRunStartedTest, FileFirstThenRunningZero) {
    RunSettingsRecord s = AllSinks();
    FakeOutcomeSinks sinks;
    // Stands for the result of an earlier run. Being non-zero, it shows that only the first value
    // is overwritten: bytes 0 to 3 become 0 and the other 24 stay.
    std::vector<std::uint8_t> previous(28, 0x11);
    sinks.files["C:\\result.bin"] = previous;
    sinks.registry["HKLM:" + kSub]["ScrollFlag"] = 5;
    MarkRunStarted(s, sinks);
    // The reverse of RecordOutcome's order: the file is marked and closed before the key is
    // opened. Only Running is touched in either place, so older flags and verdicts survive the
    // start of a run.
    const Events expected = {"open C:\\result.bin", "write 4@0",     "close file",
                             "create HKLM:" + kSub, "set Running=0", "close key"};
    EXPECT_EQ(sinks.events, expected);
    const auto& data = sinks.files["C:\\result.bin"];
    EXPECT_EQ(FileInt(data, 0), 0);
    EXPECT_TRUE(std::equal(data.begin() + 4, data.end(), previous.begin() + 4));
    EXPECT_EQ(sinks.registry["HKLM:" + kSub]["ScrollFlag"], 5);

    // A missing file still lets the registry mark through.
    FakeOutcomeSinks noFile;
    MarkRunStarted(s, noFile);
    EXPECT_EQ(noFile.registry["HKLM:" + kSub]["Running"], 0);

    // Manual mode: nothing at all.
    s.bAutomatic = false;
    FakeOutcomeSinks manual;
    manual.files["C:\\result.bin"] = previous;
    MarkRunStarted(s, manual);
    // Even a failed open would be logged, so an empty list means that neither the file nor the
    // registry was tried.
    EXPECT_TRUE(manual.events.empty());
}

}  // namespace
}  // namespace orvanta
