// The sample MSI package's custom actions, portable: the inputs CheckInputs
// takes or refuses and the data it builds for each deferred and rollback
// action, that data read back, and the decision on each of orvanta-result's
// exit statuses under each GRAPHICSPROBLEM, as the DLL logs and returns it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/installer-msi/custom_action/graphics_decision.h"

namespace {

using graphics_decision::DecideData;
using graphics_decision::OnProblem;
using graphics_decision::ToolRun;

constexpr char kProgramFiles[] = "C:\\Program Files (x86)\\";
constexpr char kDir[] = "C:\\Program Files (x86)\\Example Modem\\";
constexpr char kMachine[] = "HKEY_LOCAL_MACHINE\\Software\\ExampleVendor\\ExampleModem";
constexpr char kUser[] = "HKEY_USERS\\S-1-5-21-1-2-3-1000\\Software\\ExampleVendor\\ExampleModem";
const std::string kUserGroup =
    "C:\\users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Example Modem\\";
const std::string kCommonGroup = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Example Modem\\";

graphics_decision::Inputs Standard() {
    graphics_decision::Inputs in;
    in.graphicsProblem = "record";
    in.installDir = kDir;
    in.programFiles = kProgramFiles;
    in.context = "user";
    in.userSid = "S-1-5-21-1-2-3-1000";
    in.packageKey = "Software\\ExampleVendor\\ExampleModem";
    in.userGroupFolder = kUserGroup;
    in.commonGroupFolder = kCommonGroup;
    in.stamp = "20270104-175700";
    return in;
}

TEST(GraphicsDecision, CheckInputsBuildsEachActionsDataFromCheckedFieldsOnly) {
    std::string why;
    const auto texts = graphics_decision::CheckInputs(Standard(), why);
    ASSERT_TRUE(texts.has_value()) << why;
    const std::string dir = kDir;
    const std::string record = dir + "Cleanup\\Lumbrix clean-up 20270104-175700.reg";
    EXPECT_EQ(texts->decide, "record|user|" + dir + "orvanta-result.exe|" + kMachine + "|" + kUser);
    EXPECT_EQ(texts->undoResults, std::string(kMachine) + "|" + kUser);
    EXPECT_EQ(texts->undoGroup, kUserGroup + "|" + kCommonGroup + "|Graphics adapter test.lnk");
    EXPECT_EQ(texts->record, dir + "Cleanup\\lumbrix-check.exe|" + dir + "Cleanup\\Lumbrix.dat|" + record);
    EXPECT_EQ(texts->restore, record);

    // Each reads back as it was meant.
    const auto decide = graphics_decision::ParseDecideData(texts->decide, why);
    ASSERT_TRUE(decide.has_value()) << why;
    EXPECT_EQ(decide->onProblem, OnProblem::Record);
    EXPECT_TRUE(decide->testRan);
    EXPECT_EQ(decide->tool, dir + "orvanta-result.exe");
    EXPECT_EQ(decide->machineKey, kMachine);
    EXPECT_EQ(decide->userKey, kUser);
    const auto results = graphics_decision::ParseUndoResultsData(texts->undoResults, why);
    ASSERT_TRUE(results.has_value()) << why;
    EXPECT_EQ(results->userKey, kUser);
    const auto group = graphics_decision::ParseUndoGroupData(texts->undoGroup, why);
    ASSERT_TRUE(group.has_value()) << why;
    EXPECT_EQ(group->groupFolders, (std::vector<std::string>{kUserGroup, kCommonGroup}));
    const auto recordData = graphics_decision::ParseRecordData(texts->record, why);
    ASSERT_TRUE(recordData.has_value()) << why;
    EXPECT_EQ(recordData->record, record);

    // As LocalSystem: no user's key, and the decision knows the test did not run.
    auto system = Standard();
    system.context = "system";
    system.userSid = "S-1-5-18";
    system.graphicsProblem = "fail";
    const auto asSystem = graphics_decision::CheckInputs(system, why);
    ASSERT_TRUE(asSystem.has_value()) << why;
    EXPECT_EQ(asSystem->decide, "fail|system|" + dir + "orvanta-result.exe|" + kMachine + "|");
    const auto systemDecide = graphics_decision::ParseDecideData(asSystem->decide, why);
    ASSERT_TRUE(systemDecide.has_value()) << why;
    EXPECT_FALSE(systemDecide->testRan);
}

TEST(GraphicsDecision, CheckInputsRefusesWhatWouldChangeWhatRunsOrWhere) {
    struct Case {
        int line;
        void (*change)(graphics_decision::Inputs&);
        std::string why;
    };
    const std::string dir = "INSTALLDIR '";
    const Case cases[] = {
        {__LINE__, [](auto& in) { in.graphicsProblem = "Fail"; },
         "GRAPHICSPROBLEM is 'Fail', neither record nor fail"},
        {__LINE__, [](auto& in) { in.graphicsProblem = ""; },
         "GRAPHICSPROBLEM is '', neither record nor fail"},
        // The separator of the actions' data: no property's text shifts a field.
        {__LINE__, [](auto& in) { in.graphicsProblem = "record|user|C:\\windows\\system32\\reg.exe"; },
         "GRAPHICSPROBLEM is 'record|user|C:\\windows\\system32\\reg.exe', neither record nor fail"},
        {__LINE__, [](auto& in) { in.context = "admin"; }, "the context is 'admin', neither user nor system"},
        {__LINE__, [](auto& in) { in.userSid = "S-1-5-21|x"; }, "UserSID 'S-1-5-21|x' is not a SID"},
        {__LINE__, [](auto& in) { in.userSid = ""; }, "UserSID '' is not a SID"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\users\\Public\\Modem\\"; },
         "INSTALLDIR 'C:\\users\\Public\\Modem\\' is not a folder inside C:\\Program Files (x86)\\, which "
         "only "
         "administrators can change"},
        {__LINE__, [](auto& in) { in.installDir = kProgramFiles; },
         "INSTALLDIR 'C:\\Program Files (x86)\\' is not a folder inside C:\\Program Files (x86)\\, which "
         "only "
         "administrators can change"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86) Old\\x\\"; },
         "INSTALLDIR 'C:\\Program Files (x86) Old\\x\\' is not a folder inside C:\\Program Files (x86)\\, "
         "which "
         "only administrators can change"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\..\\Users\\Public\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\..\\Users\\Public\\' is not named by its full path (an empty, "
         "'.' or '..' component, or one ending in a dot or a blank)"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\a\\\\b\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\a\\\\b\\' is not named by its full path (an empty, '.' or "
         "'..' "
         "component, or one ending in a dot or a blank)"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\Modem. \\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\Modem. \\' is not named by its full path (an empty, '.' or "
         "'..' "
         "component, or one ending in a dot or a blank)"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\Example, Modem\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\Example, Modem\\' holds a character the package refuses (, [ "
         "] | "
         "\" / * ? < > or a control character)"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\[x]\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\[x]\\' holds a character the package refuses (, [ ] | \" / * "
         "? < > "
         "or a control character)"},
        {__LINE__, [](auto& in) { in.installDir = "C:\\Program Files (x86)\\a|b\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\a|b\\' holds a character the package refuses (, [ ] | \" / * "
         "? < > "
         "or a control character)"},
        {__LINE__,
         [](auto& in) { in.installDir = "C:\\Program Files (x86)\\" + std::string(186, 'x') + "\\"; },
         "INSTALLDIR 'C:\\Program Files (x86)\\" + std::string(186, 'x') +
             "\\' is too long for the group's item (at most 209 characters)"},
        {__LINE__, [](auto& in) { in.userGroupFolder = ""; },
         "the group folder '' does not end in a backslash or holds a '|'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        auto in = Standard();
        c.change(in);
        std::string why;
        EXPECT_FALSE(graphics_decision::CheckInputs(in, why).has_value());
        EXPECT_EQ(why, c.why);
    }
    // The longest folder the item holds, and Program Files named in another case.
    auto longest = Standard();
    longest.installDir = "C:\\Program Files (x86)\\" + std::string(185, 'x') + "\\";
    ASSERT_EQ(longest.installDir.size(), 209u);
    std::string why;
    EXPECT_TRUE(graphics_decision::CheckInputs(longest, why).has_value()) << why;
    auto cased = Standard();
    cased.installDir = "c:\\PROGRAM FILES (X86)\\Example Modem\\";
    EXPECT_TRUE(graphics_decision::CheckInputs(cased, why).has_value()) << why;
}

TEST(GraphicsDecision, ActionDataThatThePackageNeverGivesIsRefused) {
    const std::string user = kUser;
    struct Case {
        int line;
        std::string text;
        std::string why;
    };
    const Case decide[] = {
        {__LINE__, "record|user|t.exe|" + std::string(kMachine),
         "the custom action's data has 4 of its 5 fields"},
        {__LINE__, "record|user|t.exe|" + std::string(kMachine) + "|" + user + "|x",
         "the custom action's data has 6 of its 5 fields"},
        {__LINE__, "Fail|user|t.exe|" + std::string(kMachine) + "|" + user,
         "GRAPHICSPROBLEM is 'Fail', neither record nor fail"},
        {__LINE__, "record|admin|t.exe|" + std::string(kMachine) + "|" + user,
         "the context is 'admin', neither user nor system"},
        {__LINE__, "record|user||" + std::string(kMachine) + "|" + user,
         "the custom action's data names no tool, no key, or no user's key for the user's test"},
        {__LINE__, "record|user|t.exe|" + std::string(kMachine) + "|",
         "the custom action's data names no tool, no key, or no user's key for the user's test"},
        {__LINE__, "record|system|t.exe|" + std::string(kMachine) + "|" + user,
         "the custom action's data names no tool, no key, or no user's key for the user's test"},
    };
    for (const Case& c : decide) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::string why;
        EXPECT_FALSE(graphics_decision::ParseDecideData(c.text, why).has_value());
        EXPECT_EQ(why, c.why);
    }
    const Case group[] = {
        {__LINE__, kUserGroup + "|" + kCommonGroup, "the rollback data has 2 of its 3 fields"},
        // An unresolved folder property formats as nothing: no folder to work in.
        {__LINE__, "|" + kCommonGroup + "|x.lnk", "the group folder '' does not end in a backslash"},
        // The item is a file name in the folders, never a path elsewhere.
        {__LINE__, kUserGroup + "|" + kCommonGroup + "|..\\..\\x.lnk",
         "the rollback data names no plain file name for the shortcut"},
    };
    for (const Case& c : group) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::string why;
        EXPECT_FALSE(graphics_decision::ParseUndoGroupData(c.text, why).has_value());
        EXPECT_EQ(why, c.why);
    }
    std::string why;
    EXPECT_FALSE(graphics_decision::ParseUndoResultsData("|" + user, why).has_value());
    EXPECT_EQ(why, "the rollback data names no key");
    EXPECT_FALSE(graphics_decision::ParseRecordData("a|b", why).has_value());
    EXPECT_EQ(why, "the custom action's data has 2 of its 3 fields");
    EXPECT_FALSE(graphics_decision::ParseRecordData("a||c", why).has_value());
    EXPECT_EQ(why, "the custom action's data names no lumbrix-check, no Lumbrix.dat or no record");
}

TEST(GraphicsDecision, DecisionTellsEachOutcomeApartAndFailsOnlyForAProblemUnderFail) {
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
        // Nothing else says the adapter is at fault: none of these fails the installation.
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
         {3, ""},
         "cannot tell",
         "Decision: the driver could not tell whether the graphics adapter suits the modem (orvanta-result "
         "exit "
         "status 3)" +
             installed,
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {4, ""},
         "no driver",
         "Decision: no driver was found, so the graphics adapter was not tested (orvanta-result exit status "
         "4)" +
             installed,
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {5, ""},
         "driver refused",
         "Decision: the driver refused to start the graphics test (orvanta-result exit status 5)" + installed,
         false},
        {__LINE__,
         OnProblem::Fail,
         true,
         {64, ""},
         "no outcome",
         "Decision: the graphics test gave no outcome (orvanta-result exit status 64)" + installed,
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
        DecideData data;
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
