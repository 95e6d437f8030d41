#include "orvanta/core/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

const std::string kSuffix = "\\HostBasedModemData\\Parameters\\PropPage\\TestApp";

void ExpectSame(const RunSettingsRecord& got, const RunSettingsRecord& want) {
    EXPECT_EQ(got.bAutomatic, want.bAutomatic);
    EXPECT_EQ(got.bDriverMissing, want.bDriverMissing);
    EXPECT_EQ(got.nScrollRepeat, want.nScrollRepeat);
    EXPECT_EQ(got.nMoveRepeat, want.nMoveRepeat);
    EXPECT_EQ(got.nScrollSpeed, want.nScrollSpeed);
    EXPECT_EQ(got.nMoveSpeed, want.nMoveSpeed);
    EXPECT_EQ(got.bScrollTest, want.bScrollTest);
    EXPECT_EQ(got.bMoveTest, want.bMoveTest);
    EXPECT_EQ(got.bNothingTest, want.bNothingTest);
    EXPECT_EQ(got.bResultWindow, want.bResultWindow);
    EXPECT_EQ(got.bResultRegistry, want.bResultRegistry);
    EXPECT_EQ(got.bResultFile, want.bResultFile);
    EXPECT_STREQ(got.szDriverName, want.szDriverName);
    EXPECT_STREQ(got.szResultFile, want.szResultFile);
    EXPECT_STREQ(got.szRegistryPath, want.szRegistryPath);
}

void Set(char* field, const std::string& text) {
    text.copy(field, text.size());
    field[text.size()] = '\0';
}

struct ParseCase {
    int line;
    std::vector<std::string> args;
    // Applied to the defaults to give the expected record.
    std::function<void(RunSettingsRecord&)> expect;
};

TEST(CommandLineTest, StartUpTable) {
    const std::string root304(304, 'k');
    const std::string name39(39, 'n');
    const std::string path303(303, 'p');
    const ParseCase cases[] = {
        {__LINE__, {}, [](RunSettingsRecord& e) { e.bResultWindow = true; }},
        // Flags take '-' or '/', keywords any case.
        {__LINE__,
         {"/a"},
         [](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultWindow = true;
         }},
        {__LINE__,
         {"-A"},
         [](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultWindow = true;
         }},
        {__LINE__,
         {"-w", "/n"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.bNothingTest = true;
         }},
        // Last mode wins.
        {__LINE__,
         {"/MANUAL", "/A"},
         [](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultWindow = true;
         }},
        {__LINE__, {"/A", "-manual"}, [](RunSettingsRecord& e) { e.bResultWindow = true; }},
        // TS0: off; the count stays 0 in automatic mode, becomes 1 in manual mode.
        {__LINE__,
         {"/A", "/TS0"},
         [](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultWindow = true;
             e.bScrollTest = false;
             e.nScrollRepeat = 0;
         }},
        {__LINE__,
         {"/ts0"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.bScrollTest = false;
         }},
        // A later non-zero count never selects the test again.
        {__LINE__,
         {"/TM0", "/TM3"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.bMoveTest = false;
             e.nMoveRepeat = 3;
         }},
        {__LINE__,
         {"/TS12x", "/us3", "-Um7", "/tm4"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.nScrollRepeat = 12;
             e.nScrollSpeed = 3;
             e.nMoveSpeed = 7;
             e.nMoveRepeat = 4;
         }},
        // Forms without a digit in third place, and unknown flags, do nothing.
        {__LINE__,
         {"/TS", "/TSx", "/T5", "/X", "/", "-AA"},
         [](RunSettingsRecord& e) { e.bResultWindow = true; }},
        // US0 is taken as it stands (the sequencer bounds it).
        {__LINE__,
         {"/US0"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.nScrollSpeed = 0;
         }},
        // Numbers beyond an int saturate, and counts and speeds beyond their
        // bounds count as the bounds.
        {__LINE__,
         {"/TS99999999999999999999", "/UM2147483648", "/US2147483647", "/TM2147483647"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.nScrollRepeat = kScrollRepeatLimit;
             e.nMoveSpeed = kMoveSpeedLimit;
             e.nScrollSpeed = kScrollSpeedLimit;
             e.nMoveRepeat = kMoveRepeatLimit;
         }},
        {__LINE__,
         {"/TS101", "/TM1001", "/US21", "/UM1001"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.nScrollRepeat = 100;
             e.nMoveRepeat = 1000;
             e.nScrollSpeed = 20;
             e.nMoveSpeed = 1000;
         }},
        {__LINE__,
         {"/TS100", "/TM1000", "/US20", "/UM1000"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             e.nScrollRepeat = 100;
             e.nMoveRepeat = 1000;
             e.nScrollSpeed = 20;
             e.nMoveSpeed = 1000;
         }},
        // R root: the suffix is appended; a sink was given, so no dialog.
        {__LINE__,
         {"/A", "/R", "HKEY_LOCAL_MACHINE\\Soft", "modem"},
         [&kSuffix = kSuffix](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultRegistry = true;
             Set(e.szRegistryPath, "HKEY_LOCAL_MACHINE\\Soft" + kSuffix);
             Set(e.szDriverName, "modem");
             e.bDriverMissing = false;
         }},
        // /R /F path: R is cancelled by the next flag.
        {__LINE__,
         {"/R", "/F", "c:\\out.bin"},
         [](RunSettingsRecord& e) {
             e.bResultFile = true;
             Set(e.szResultFile, "c:\\out.bin");
         }},
        // /F p1 p2: the second value is the driver name.
        {__LINE__,
         {"/F", "p1", "p2"},
         [](RunSettingsRecord& e) {
             e.bResultFile = true;
             Set(e.szResultFile, "p1");
             Set(e.szDriverName, "p2");
             e.bDriverMissing = false;
         }},
        // R or F last: switch stays on with an empty path.
        {__LINE__, {"/F"}, [](RunSettingsRecord& e) { e.bResultFile = true; }},
        // Two plain values: the second is the driver name.
        {__LINE__,
         {"first", "second"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             Set(e.szDriverName, "second");
             e.bDriverMissing = false;
         }},
        // A value beginning with '/' or '-' is a flag: it cancels the pending R.
        {__LINE__,
         {"/R", "/HKEY_USERS\\x", "drv"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             Set(e.szDriverName, "drv");
             e.bDriverMissing = false;
         }},
        // Largest values that fit are kept whole.
        {__LINE__,
         {"/R", root304, "/F", path303, name39},
         [&](RunSettingsRecord& e) {
             e.bResultRegistry = true;
             Set(e.szRegistryPath, root304 + kSuffix);
             e.bResultFile = true;
             Set(e.szResultFile, path303);
             Set(e.szDriverName, name39);
             e.bDriverMissing = false;
         }},
        // Overlong values are refused: their sink is cancelled, the name is dropped.
        {__LINE__,
         {"/R", root304 + "k", "drv"},
         [](RunSettingsRecord& e) {
             e.bResultWindow = true;
             Set(e.szDriverName, "drv");
             e.bDriverMissing = false;
         }},
        {__LINE__, {"/F", path303 + "p", "/W"}, [](RunSettingsRecord& e) { e.bResultWindow = true; }},
        {__LINE__, {"good", name39 + "n"}, [](RunSettingsRecord& e) { e.bResultWindow = true; }},
        // Count defaults: move first, manual mode only makes a zero count 1.
        {__LINE__,
         {"/A", "/TM0", "/TS0", "/N"},
         [](RunSettingsRecord& e) {
             e.bAutomatic = true;
             e.bResultWindow = true;
             e.bMoveTest = false;
             e.bScrollTest = false;
             e.nMoveRepeat = 0;
             e.nScrollRepeat = 0;
             e.bNothingTest = true;
         }},
    };
    for (const ParseCase& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += (a.size() > 40 ? a.substr(0, 40) + "..." : a) + " ";
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << joined);
        RunSettingsRecord got;
        PrepareRunSettings(got, c.args);
        RunSettingsRecord want;
        c.expect(want);
        ExpectSame(got, want);
    }
}

TEST(CommandLineTest, RegistryPathFillsTheFieldExactly) {
    RunSettingsRecord s;
    PrepareRunSettings(s, {"/R", std::string(304, 'k')});
    EXPECT_EQ(std::string(s.szRegistryPath).size(), 351u);
    EXPECT_EQ(std::string(s.szRegistryPath).substr(304), kSuffix);
}

TEST(CommandLineTest, ArgumentsLoseOnlyTheirFlagCharacter) {
    RunSettingsRecord s;
    ParseArguments(s, {"/R", "HKEY_CURRENT_USER", "-a"});
    EXPECT_TRUE(s.bAutomatic);
    EXPECT_EQ(std::string(s.szRegistryPath), "HKEY_CURRENT_USER" + kSuffix);
    EXPECT_TRUE(s.bResultRegistry);  // path already set: the next flag does not cancel it
    ParseArguments(s, {"again"});    // a second value after R falls through to the driver name
    EXPECT_STREQ(s.szDriverName, "again");
    ParseArguments(s, {"--N", "/-N"});  // one flag character only: "-N" is no flag this program knows
    EXPECT_FALSE(s.bNothingTest);
    ParseArguments(s, {"-n"});
    EXPECT_TRUE(s.bNothingTest);
}

TEST(CommandLineTest, StartUpDecisions) {
    RunSettingsRecord s;
    EXPECT_EQ(DocumentResourceId(s), 134u);
    s.bAutomatic = true;
    EXPECT_EQ(DocumentResourceId(s), 128u);

    // Paths left from before are emptied before the arguments are read.
    RunSettingsRecord paths;
    Set(paths.szResultFile, "old");
    Set(paths.szRegistryPath, "old");
    PrepareRunSettings(paths, {});
    EXPECT_STREQ(paths.szResultFile, "");
    EXPECT_STREQ(paths.szRegistryPath, "");
    EXPECT_TRUE(paths.bResultWindow);

    RunSettingsRecord sinks;
    PrepareRunSettings(sinks, {"/R", "HKEY_CURRENT_USER"});
    EXPECT_FALSE(sinks.bResultWindow);
}

}  // namespace
}  // namespace orvanta
