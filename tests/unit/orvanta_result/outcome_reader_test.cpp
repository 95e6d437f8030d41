// Reading back a recorded run: the result file and the registry value set as
// Orvanta writes them (the recorder's own images), and the untrusted
// variants a reader can meet (short files, wrong types, odd marks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/orvanta_result/outcome_reader.h"
#include "orvanta/core/result_outputs.h"

namespace {

using orvanta::TestOutcomeRecord;
using orvanta_result::ReadOutcome;
using orvanta_result::RecordedState;
using orvanta_result::RegistryValueRead;

std::vector<std::uint8_t> FileOf(const TestOutcomeRecord& o) {
    const auto image = orvanta::ResultFileImage(o);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

std::vector<std::optional<RegistryValueRead>> ValuesOf(const TestOutcomeRecord& o) {
    std::vector<std::optional<RegistryValueRead>> values;
    for (const orvanta::RegistryDword& dword : orvanta::ResultRegistryValues(o)) {
        RegistryValueRead read;
        read.type = orvanta_result::kRegTypeDword;
        read.size = 4;
        const auto v = static_cast<std::uint32_t>(dword.value);
        read.head = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        values.emplace_back(read);
    }
    return values;
}

struct OutcomeCase {
    int line;
    TestOutcomeRecord outcome;
    RecordedState state;
    const char* stateName;
    std::vector<std::string> words;
    std::string problem = {};  // set for finished values that are no outcome
};

const char kFinished[] = "The run has finished (running mark 1).";

TEST(OutcomeReader, RecordedRunsReadBackInWordsAndState) {
    const OutcomeCase cases[] = {
        {__LINE__,
         {0, 0, 0, 0, 1, 0},
         RecordedState::AllSuccessful,
         "successful",
         {kFinished, "Scroll test:     executed: the test is successful",
          "Move test:       executed: the test is successful", "Do-nothing test: skipped"}},
        {__LINE__,
         {1, 0, 1, 0, 1, 0},
         RecordedState::AllSuccessful,
         "successful",
         {kFinished, "Scroll test:     skipped", "Move test:       skipped", "Do-nothing test: skipped"}},
        // A skipped test's verdict is not looked at.
        {__LINE__,
         {1, 1, 1, 3, 0, 0},
         RecordedState::AllSuccessful,
         "successful",
         {kFinished, "Scroll test:     skipped", "Move test:       skipped",
          "Do-nothing test: executed: the test is successful"}},
        {__LINE__,
         {0, 3, 1, 7, 1, 0},
         RecordedState::CannotTell,
         "cannot_tell",
         {kFinished, "Scroll test:     executed: it cannot be told whether the graphic card caused a problem",
          "Move test:       skipped", "Do-nothing test: skipped"}},
        // A verdict the driver never defines cannot tell either.
        {__LINE__,
         {0, 0, 0, -1, 1, 0},
         RecordedState::CannotTell,
         "cannot_tell",
         {kFinished, "Scroll test:     executed: the test is successful",
          "Move test:       executed: undefined result code -1", "Do-nothing test: skipped"}},
        // A refused start comes before a verdict that cannot tell.
        {__LINE__,
         {0, 0, -2, 0, 0, -1},
         RecordedState::StartRefused,
         "start_refused",
         {kFinished, "Scroll test:     executed: the test is successful",
          "Move test:       error while communicating with the driver",
          "Do-nothing test: executed: undefined result code -1"}},
        {__LINE__,
         {-1, 0, -1, 0, -1, 0},
         RecordedState::NoDriver,
         "no_driver",
         {kFinished, "Scroll test:     no driver was found", "Move test:       no driver was found",
          "Do-nothing test: no driver was found"}},
        {__LINE__,
         {0, 1, 0, 0, 1, 0},
         RecordedState::CardProblem,
         "card_problem",
         {kFinished, "Scroll test:     executed: there is a problem with the graphic card",
          "Move test:       executed: the test is successful", "Do-nothing test: skipped"}},
        // A card problem comes before everything else.
        {__LINE__,
         {-2, 0, 0, 3, 0, 1},
         RecordedState::CardProblem,
         "card_problem",
         {kFinished, "Scroll test:     error while communicating with the driver",
          "Move test:       executed: it cannot be told whether the graphic card caused a problem",
          "Do-nothing test: executed: there is a problem with the graphic card"}},
        {__LINE__,
         {5, 0, 0, 0, 1, 0},
         RecordedState::NoOutcome,
         "unreadable",
         {kFinished, "Scroll test:     unknown flag 5", "Move test:       executed: the test is successful",
          "Do-nothing test: skipped",
          "A flag Orvanta never writes was found: the values did not come from a finished run."},
         "a flag Orvanta never writes was found: the values did not come from a finished run"},
        // Orvanta writes -1 on all three tests or on none.
        {__LINE__,
         {-1, 0, 0, 1, 1, 0},
         RecordedState::NoOutcome,
         "unreadable",
         {kFinished, "Scroll test:     no driver was found",
          "Move test:       executed: there is a problem with the graphic card", "Do-nothing test: skipped",
          "The flag -1 (no driver) is on some tests only, where Orvanta writes it on all three: the values "
          "did "
          "not come from a finished run."},
         "the flag -1 (no driver) is on some tests only, where Orvanta writes it on all three: the values "
         "did "
         "not come from a finished run"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const auto file = FileOf(c.outcome);
        const ReadOutcome fromFile = orvanta_result::DecodeResultFile(file.data(), file.size());
        const ReadOutcome fromRegistry = orvanta_result::DecodeResultValues(ValuesOf(c.outcome));
        for (const ReadOutcome* read : {&fromFile, &fromRegistry}) {
            ASSERT_TRUE(read->run.has_value()) << read->problem;
            EXPECT_EQ(read->problem, c.problem);
            EXPECT_EQ(orvanta_result::StateOf(*read), c.state);
            EXPECT_STREQ(orvanta_result::StateName(*read), c.stateName);
            EXPECT_EQ(orvanta_result::DescribeRun(*read), c.words);
        }
    }
}

TEST(OutcomeReader, FileBytesAreTakenInTheirOwnOrder) {
    // Running mark first in the file; bytes after the 28th are not read.
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 9, 0, 0, 0, 0, 0,    0,
                                       0, 3, 0, 0, 0,    1,    0,    0,    0, 2, 0, 0, 0, 0xAA, 0xBB};
    const ReadOutcome read = orvanta_result::DecodeResultFile(bytes.data(), bytes.size());
    ASSERT_TRUE(read.run.has_value());
    EXPECT_EQ(read.run->running, 1);
    const TestOutcomeRecord& o = read.run->outcome;
    EXPECT_EQ(std::vector<std::int32_t>({o.nScrollFlag, o.nScrollResult, o.nMoveFlag, o.nMoveResult,
                                         o.nNothingFlag, o.nNothingResult}),
              std::vector<std::int32_t>({-2, 9, 0, 3, 1, 2}));
}

TEST(OutcomeReader, UnfinishedAndUnreadableFiles) {
    struct Case {
        int line;
        std::vector<std::uint8_t> bytes;
        bool hasRun;
        std::string problem;
    };
    std::vector<std::uint8_t> running(28, 0);
    std::vector<std::uint8_t> oddMark(28, 0);
    oddMark[0] = 2;
    std::vector<std::uint8_t> negativeMark(28, 0xff);
    const Case cases[] = {
        {__LINE__, {}, false, "the result file holds 0 bytes, fewer than 28"},
        {__LINE__, std::vector<std::uint8_t>(27, 0), false, "the result file holds 27 bytes, fewer than 28"},
        {__LINE__, {1, 0, 0, 0}, false, "the result file holds 4 bytes, fewer than 28"},
        {__LINE__, running, true, "the run has not finished (running mark 0)"},
        {__LINE__, oddMark, false, "the running mark is 2, neither 0 nor 1"},
        {__LINE__, negativeMark, false, "the running mark is -1, neither 0 nor 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const ReadOutcome read = orvanta_result::DecodeResultFile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(read.run.has_value(), c.hasRun);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(orvanta_result::StateOf(read), RecordedState::NoOutcome);
    }
}

TEST(OutcomeReader, RegistryValuesOfTheWrongKindAreNotReadable) {
    const TestOutcomeRecord finished{0, 0, 0, 0, 1, 0};
    struct Case {
        int line;
        std::size_t index;  // in the order Orvanta writes them, Running (6) last
        std::optional<RegistryValueRead> value;
        bool hasRun;
        std::string problem;
    };
    RegistryValueRead asString;
    asString.type = 1;
    asString.size = 2;
    asString.head = {'1', 0, 0, 0};
    RegistryValueRead asQword;
    asQword.type = 11;
    asQword.size = 8;
    RegistryValueRead shortDword;
    shortDword.type = orvanta_result::kRegTypeDword;
    shortDword.size = 2;
    RegistryValueRead runningZero;
    runningZero.type = orvanta_result::kRegTypeDword;
    runningZero.size = 4;
    const Case cases[] = {
        {__LINE__, 6, std::nullopt, false, "the value Running is missing"},
        {__LINE__, 0, std::nullopt, false, "the value ScrollFlag is missing"},
        {__LINE__, 5, std::nullopt, false, "the value NothingResult is missing"},
        {__LINE__, 6, asString, false, "the value Running is not a 4-byte REG_DWORD (type 1, 2 bytes)"},
        {__LINE__, 3, asQword, false, "the value MoveResult is not a 4-byte REG_DWORD (type 11, 8 bytes)"},
        {__LINE__, 2, shortDword, false, "the value MoveFlag is not a 4-byte REG_DWORD (type 4, 2 bytes)"},
        // Running = 0 alone is a run under way: the six results are not needed.
        {__LINE__, 6, runningZero, true, "the run has not finished (running mark 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        auto values = ValuesOf(finished);
        values[c.index] = c.value;
        if (c.hasRun) {
            for (std::size_t i = 0; i < 6; ++i) values[i].reset();
        }
        const ReadOutcome read = orvanta_result::DecodeResultValues(values);
        EXPECT_EQ(read.run.has_value(), c.hasRun);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(orvanta_result::StateOf(read), RecordedState::NoOutcome);
    }
}

}  // namespace
