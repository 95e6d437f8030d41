// The sample MSI package's decision on the graphics test: the custom action's
// data as the package builds it, and the decision on orvanta-result's exit
// status under each GRAPHICSPROBLEM, as the DLL logs and returns it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_decision.h"

namespace {

using graphics_decision::ActionData;
using graphics_decision::OnProblem;
using graphics_decision::ToolRun;

constexpr char kTool[] = "C:\\Program Files (x86)\\Example Modem\\orvanta-result.exe";
constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\Software\\ExampleVendor\\ExampleModem";

std::string Data(const std::string& onProblem, const std::string& context) {
    return onProblem + "|" + context + "|" + kTool + "|" + kKey;
}

TEST(GraphicsDecision, ActionDataAsThePackageGivesIt) {
    struct Case {
        int line;
        std::string text;
        bool parses;
        OnProblem onProblem;
        bool testRan;
        std::string why;
    };
    const Case cases[] = {
        {__LINE__, Data("record", "user"), true, OnProblem::Record, true, ""},
        {__LINE__, Data("fail", "user"), true, OnProblem::Fail, true, ""},
        {__LINE__, Data("fail", "system"), true, OnProblem::Fail, false, ""},
        {__LINE__, Data("Fail", "user"), false, OnProblem::Record, true,
         "GRAPHICSPROBLEM is 'Fail', neither record nor fail"},
        {__LINE__, Data("", "user"), false, OnProblem::Record, true,
         "GRAPHICSPROBLEM is '', neither record nor fail"},
        {__LINE__, Data("record", "admin"), false, OnProblem::Record, true,
         "the context is 'admin', neither user nor system"},
        {__LINE__, "record|user|" + std::string(kTool), false, OnProblem::Record, true,
         "the custom action's data has 3 of its 4 fields"},
        {__LINE__, "", false, OnProblem::Record, true, "the custom action's data has 1 of its 4 fields"},
        {__LINE__, "record|user||" + std::string(kKey), false, OnProblem::Record, true,
         "the custom action's data names no tool or no key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::string why;
        const auto data = graphics_decision::ParseActionData(c.text, why);
        ASSERT_EQ(data.has_value(), c.parses) << why;
        EXPECT_EQ(why, c.why);
        if (!data) continue;
        EXPECT_EQ(data->onProblem, c.onProblem);
        EXPECT_EQ(data->testRan, c.testRan);
        EXPECT_EQ(data->tool, kTool);
        EXPECT_EQ(data->resultKey, kKey);
    }
}

TEST(GraphicsDecision, KeyWithTheSeparatorStaysWholeInTheLastField) {
    std::string why;
    const auto data =
        graphics_decision::ParseActionData("record|user|C:\\t.exe|HKEY_LOCAL_MACHINE\\A|B", why);
    ASSERT_TRUE(data.has_value()) << why;
    EXPECT_EQ(data->resultKey, "HKEY_LOCAL_MACHINE\\A|B");
}

TEST(GraphicsDecision, RollbackDataAsThePackageGivesIt) {
    const std::string user =
        "C:\\users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Example Modem\\";
    const std::string common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Example Modem\\";
    const std::string item = "Graphics adapter test.lnk";
    struct Case {
        int line;
        std::string text;
        std::string why;  // empty: parses
    };
    const Case cases[] = {
        {__LINE__, std::string(kKey) + "|" + user + "|" + common + "|" + item, ""},
        {__LINE__, std::string(kKey) + "|" + user + "|" + common, "the rollback data has 3 of its 4 fields"},
        // An unresolved folder property formats as nothing: no folder to work in.
        {__LINE__, std::string(kKey) + "||" + common + "|" + item,
         "the group folder '' does not end in a backslash"},
        {__LINE__, std::string(kKey) + "|C:\\x|" + common + "|" + item,
         "the group folder 'C:\\x' does not end in a backslash"},
        // The item is a file name in the folders, never a path elsewhere.
        {__LINE__, std::string(kKey) + "|" + user + "|" + common + "|..\\..\\x.lnk",
         "the rollback data names no key, or no plain file name for the shortcut"},
        {__LINE__, std::string(kKey) + "|" + user + "|" + common + "|",
         "the rollback data names no key, or no plain file name for the shortcut"},
        {__LINE__, "|" + user + "|" + common + "|" + item,
         "the rollback data names no key, or no plain file name for the shortcut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::string why;
        const auto data = graphics_decision::ParseRollbackData(c.text, why);
        EXPECT_EQ(why, c.why);
        ASSERT_EQ(data.has_value(), c.why.empty());
        if (!data) continue;
        EXPECT_EQ(data->packageKey, kKey);
        EXPECT_EQ(data->groupFolders, (std::vector<std::string>{user, common}));
        EXPECT_EQ(data->shortcut, item);
    }
}

TEST(GraphicsDecision, DecisionOnTheToolsExitStatus) {
    struct Case {
        int line;
        OnProblem onProblem;
        bool testRan;
        ToolRun run;
        std::string state;
        std::string words;
        bool fails;
    };
    const std::string installed = "; the package is installed and the decision recorded";
    const Case cases[] = {
        {__LINE__,
         OnProblem::Record,
         true,
         {0, ""},
         "successful",
         "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package is "
         "installed",
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {0, ""},
         "successful",
         "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package is "
         "installed",
         false},
        {__LINE__,
         OnProblem::Record,
         true,
         {1, ""},
         "problem",
         "Decision: the graphics adapter has a problem (orvanta-result exit status 1)" + installed +
             " (GRAPHICSPROBLEM=record)",
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {1, ""},
         "problem",
         "Decision: the graphics adapter has a problem (orvanta-result exit status 1); the installation "
         "fails and "
         "is rolled back (GRAPHICSPROBLEM=fail)",
         true},
        // No outcome never fails the installation: nothing says the adapter is at fault.
        {__LINE__,
         OnProblem::Fail,
         true,
         {2, ""},
         "no outcome",
         "Decision: the graphics test gave no outcome (orvanta-result exit status 2)" + installed,
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {-1073741819, ""},
         "no outcome",
         "Decision: the graphics test gave no outcome (orvanta-result exit status -1073741819)" + installed,
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {std::nullopt, "orvanta-result did not end within 60 s"},
         "no outcome",
         "Decision: the graphics test gave no outcome (orvanta-result did not end within 60 s)" + installed,
         false},
        // As LocalSystem the test was not run; the tool's status is not looked at.
        {__LINE__,
         OnProblem::Fail,
         false,
         {1, ""},
         "not run",
         "Decision: the graphics test was not run: the installation runs as LocalSystem, on no user's "
         "desktop" +
             installed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        ActionData data;
        data.onProblem = c.onProblem;
        data.testRan = c.testRan;
        const graphics_decision::Decision decision = graphics_decision::Decide(data, c.run);
        EXPECT_EQ(decision.state, c.state);
        EXPECT_EQ(decision.words, c.words);
        EXPECT_EQ(decision.failInstallation, c.fails);
    }
}

TEST(GraphicsDecision, ToolOutputBecomesBoundedLogLines) {
    struct Case {
        int line;
        std::string output;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {__LINE__, "", {}},
        {__LINE__, "one\r\ntwo\n\nthree", {"one", "two", "three"}},
        {__LINE__, "\r\n\r\n", {}},
        {__LINE__, "abcdefgh\n", {"abcde"}},
        {__LINE__, "1\n2\n3\n4\n5\n", {"1", "2", "3", "(2 more lines not logged)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        EXPECT_EQ(graphics_decision::OutputLines(c.output, 3, 5), c.lines);
    }
    // No line fits in a bound of 0: none is logged empty, all are counted.
    EXPECT_EQ(graphics_decision::OutputLines("a\nb\n", 3, 0),
              std::vector<std::string>{"(2 more lines not logged)"});
}

}  // namespace
