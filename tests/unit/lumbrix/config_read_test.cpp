// The configuration file's path and the reading of the group sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "fake_profile.h"
#include "lumbrix/core/lumbrix_setup.h"

namespace {

using lumbrix::LumbrixSetup;
using lumbrix_test::FakeProfile;

// Drives the configuration path builder and the group-section reader with in-memory input and
// compares what they hand back. A group test stores ini text in a FakeProfile under kFile, lets
// ReadGroupConfig read it through that profile, and then checks the result through the getters of
// LumbrixSetup. The profile logs its reads as "file|section|key", so a test can also show that a
// key was not asked for. The path tests need no profile and work on a plain char buffer.
const lumbrix::SingleByteCodePage kAnsi;
constexpr const char* kFile = "C:\\setup\\Lumbrix.dat";

TEST(ConfigPath, CutsAtTheLastDotOfTheWholePathAndAppendsDat) {
    const struct {
        int line;
        std::string module;
        std::string expected;
    } rows[] = {
        {__LINE__, "C:\\setup\\Lumbrix.exe", "C:\\setup\\Lumbrix.dat"},
        {__LINE__, "C:\\setup\\Lumbrix.v2.exe", "C:\\setup\\Lumbrix.v2.dat"},
        {__LINE__, "C:\\set.up\\Lumbrix", "C:\\set.dat"},  // a directory's dot when the name has none
        {__LINE__, "C:\\setup\\Lumbrix", "C:\\setup\\Lumbrix.dat"},  // no dot at all: nothing cut
        {__LINE__, "C:\\setup\\.exe", "C:\\setup\\.dat"},
        {__LINE__, "", ".dat"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        char path[lumbrix::kConfigPathSize];
        // Filling the buffer with a non-zero byte makes a missing terminator show up; leftover
        // zeros could otherwise end the string by luck.
        std::memset(path, 0xbd, sizeof(path));
        EXPECT_TRUE(lumbrix::BuildConfigPath(row.module, path));
        EXPECT_EQ(std::string(path), row.expected);
    }
}

TEST(ConfigPath, APathThatDoesNotFitIsRefusedNotCut) {
    // The directory part is 3 + 240 + 1 = 244 characters. A name of 255 - 244 - 4 = 7 characters
    // plus a four-character extension therefore gives exactly 255, and swapping ".exe" for ".dat"
    // keeps that length.
    const std::string dir = "C:\\" + std::string(240, 'd') + "\\";
    char path[lumbrix::kConfigPathSize];

    // 255 characters with ".dat": fits exactly.
    const std::string fits = dir + std::string(255 - dir.size() - 4, 'n') + ".exe";
    ASSERT_TRUE(lumbrix::BuildConfigPath(fits, path));
    EXPECT_EQ(std::strlen(path), 255u);

    // One more: a cut path would name another file, so there is none.
    std::memset(path, 0xbd, sizeof(path));
    // Eight name characters make 256, which leaves no room for the terminator. The refusal must
    // also empty the buffer, which the fill before this call makes visible.
    EXPECT_FALSE(lumbrix::BuildConfigPath(dir + std::string(256 - dir.size() - 4, 'n') + ".exe", path));
    EXPECT_STREQ(path, "");
    // With no dot there is nothing to cut, so ".dat" would bring this to 1027 characters.
    EXPECT_FALSE(lumbrix::BuildConfigPath(std::string(1023, 'x'), path));
    EXPECT_STREQ(path, "");
}

struct Expected {
    // True needs a group name other than exactly "NULL" and a declared item count other than 0.
    // The declared count decides, not the items found: with 2 declared and item 0 missing it is
    // true although itemCount ends at 0.
    bool makeGroup;
    std::string groupName;
    // An absent DisplayFolder reads as 1, but the value is 0 when the group name is missing or
    // NULL, because the section is then not read at all.
    int displayFolder;
    // The count after reading: clamped to 50, lowered to the number of items found before the
    // first gap, and left negative if the file says so.
    int itemCount;
    // Command first, then display name. The list may hold just the first items when itemCount is
    // larger.
    std::vector<std::pair<std::string, std::string>> items;
};

struct Case {
    int line;
    const char* what;
    std::string ini;  // "" with noFile: the file is missing
    Expected expected;
    // Spell these exactly as the reader asks for them: the comparison with the log respects case,
    // and a misspelt key would count zero reads and pass.
    std::vector<std::string> keysNeverRead;  // "section|key"
};

void Check(const Case& c) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
    FakeProfile profile;
    // Empty ini text means the file is not created at all, so the reader gets its defaults for
    // everything.
    if (!c.ini.empty()) profile.SetFile(kFile, c.ini);
    auto app = std::make_unique<LumbrixSetup>();

    EXPECT_EQ(app->ReadGroupConfig(profile, kFile, kAnsi), c.expected.makeGroup);
    EXPECT_STREQ(app->GroupName(), c.expected.groupName.c_str());
    EXPECT_EQ(app->DisplayFolder(), c.expected.displayFolder);
    EXPECT_EQ(app->ItemCount(), c.expected.itemCount);
    // Compares the listed items alone. The clamping case lists 2 of its 50, which is why the
    // empty-row check further down starts at the larger of the two counts; starting at 2 it would
    // trip over rows that are rightly filled.
    for (std::size_t i = 0; i < c.expected.items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_STREQ(app->ItemCommand(static_cast<int>(i)), c.expected.items[i].first.c_str());
        EXPECT_STREQ(app->ItemName(static_cast<int>(i)), c.expected.items[i].second.c_str());
    }
    // Rows past the items read stay empty, even where the file has items.
    for (int i = std::max(static_cast<int>(c.expected.items.size()), c.expected.itemCount);
         i < lumbrix::kMaxItems; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_STREQ(app->ItemCommand(i), "");
        EXPECT_STREQ(app->ItemName(i), "");
    }
    for (const std::string& key : c.keysNeverRead) {
        const std::string read = std::string(kFile) + "|" + key;
        EXPECT_EQ(std::count(profile.Reads().begin(), profile.Reads().end(), read), 0) << key;
    }
}

// The cases follow the order of reading. FoldName comes first, and if it is absent or "NULL"
// nothing else is read. DisplayFolder and NumOfFoldItem come next, then the items from 0 upwards
// until the count is reached or an item is missing or "NULL".
TEST(GroupConfig, EdgeCasesOfTheGroupSections) {
    // An item is split at its first comma, and a second comma ends the name: "a,b,c" gives "a" and
    // "b". Without a comma the whole text serves as both command and name. Blanks beside the comma
    // are kept, so "cmd , name" gives "cmd " and " name".
    const std::vector<Case> cases = {
        {__LINE__,
         "no configuration file",
         "",
         {false, "NULL", 0, 0, {}},
         {"FoldItem|DisplayFolder", "FoldItem|NumOfFoldItem", "FoldItem|0"}},
        {__LINE__,
         "FoldName absent: the FoldItem section is not read",
         "[FoldItem]\nDisplayFolder=1\nNumOfFoldItem=1\n0=a,b\n",
         {false, "NULL", 0, 0, {}},
         {"FoldItem|DisplayFolder", "FoldItem|NumOfFoldItem"}},
        {__LINE__,
         "FoldName NULL",
         "[Program Group]\nFoldName=NULL\n[FoldItem]\nNumOfFoldItem=1\n0=a,b\n",
         {false, "NULL", 0, 0, {}},
         {"FoldItem|DisplayFolder"}},
        {__LINE__,
         "FoldName differing from NULL in case is a name",
         "[Program Group]\nFoldName=Null\n[FoldItem]\nNumOfFoldItem=1\n0=a,b\n",
         {true, "Null", 1, 1, {{"a", "b"}}},
         {}},
        {__LINE__,
         "empty FoldName is a name",
         "[Program Group]\nFoldName=\n[FoldItem]\nNumOfFoldItem=1\n0=a,b\n",
         {true, "", 1, 1, {{"a", "b"}}},
         {}},
        {__LINE__,
         "NumOfFoldItem absent: no group, DisplayFolder read",
         "[Program Group]\nFoldName=G\n[FoldItem]\nDisplayFolder=0\n",
         {false, "G", 0, 0, {}},
         {"FoldItem|0"}},
        {__LINE__,
         "NumOfFoldItem 0",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=0\n0=a,b\n",
         {false, "G", 1, 0, {}},
         {"FoldItem|0"}},
        {__LINE__,
         "NumOfFoldItem below 0: group without items, no item read",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=-1\n0=a,b\n",
         {true, "G", 1, -1, {}},
         {"FoldItem|0"}},
        {__LINE__,
         "3 declared, 1 missing: one item, item 2 never read",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=3\n0=c0,n0\n2=c2,n2\n",
         {true, "G", 1, 1, {{"c0", "n0"}}},
         {"FoldItem|2"}},
        {__LINE__,
         "2 declared, item 0 missing: group without items",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=2\n1=c1,n1\n",
         {true, "G", 1, 0, {}},
         {"FoldItem|1"}},
        {__LINE__,
         "an item NULL ends the list",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=2\n0=NULL\n1=a,b\n",
         {true, "G", 1, 0, {}},
         {"FoldItem|1"}},
        {__LINE__,
         "an item null in lower case is an item",
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=1\n0=null\n",
         {true, "G", 1, 1, {{"null", "null"}}},
         {}},
        {__LINE__,
         "item formats",
         "[Program Group]\nFoldName=G\n[FoldItem]\nDisplayFolder=0\nNumOfFoldItem=6\n"
         "0=C:\\x.exe\n1=a,b,c\n2=,name\n3=cmd,\n4=cmd , name\n5=C:\\y.exe,Y\n",
         {true,
          "G",
          0,
          6,
          {{"C:\\x.exe", "C:\\x.exe"},
           {"a", "b"},
           {"", "name"},
           {"cmd", ""},
           {"cmd ", " name"},
           {"C:\\y.exe", "Y"}}},
         {"FoldItem|6"}},
        {__LINE__,
         "section and key names without regard to case",
         "[program group]\nfoldname=G\n[FOLDITEM]\ndisplayfolder=7\nnumoffolditem=1\n0=a,b\n",
         {true, "G", 7, 1, {{"a", "b"}}},
         {}},
        {__LINE__,
         "NumOfFoldItem above 50 is clamped to 50",
         [] {
             std::string ini = "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=51\n";
             // The loop runs to 50 inclusive, so the file really has an item 50 and nothing but
             // the clamp keeps it from being read.
             for (int i = 0; i <= 50; ++i) ini += std::to_string(i) + "=c" + std::to_string(i) + ",n\n";
             return ini;
         }(),
         {true, "G", 1, 50, {{"c0", "n"}, {"c1", "n"}}},
         {"FoldItem|50"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(GroupConfig, FiftyItemsFillEveryRowAndAHugeCountReadsNoMore) {
    std::string ini = "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=2147483647\n";
    // Sixty items exist, ten more than the table takes, so reading stops because of the limit and
    // not because an item is missing.
    for (int i = 0; i < 60; ++i)
        ini += std::to_string(i) + "=c" + std::to_string(i) + ",n" + std::to_string(i) + "\n";
    FakeProfile profile;
    profile.SetFile(kFile, ini);
    auto app = std::make_unique<LumbrixSetup>();
    ASSERT_TRUE(app->ReadGroupConfig(profile, kFile, kAnsi));
    EXPECT_EQ(app->ItemCount(), 50);
    EXPECT_STREQ(app->ItemCommand(49), "c49");
    EXPECT_STREQ(app->ItemName(49), "n49");
    // Indexes outside the table read as empty, never past it.
    EXPECT_STREQ(app->ItemCommand(50), "");
    EXPECT_STREQ(app->ItemName(-1), "");
    // The keys read: FoldName, DisplayFolder, NumOfFoldItem, then "0".."49".
    EXPECT_EQ(profile.Reads().size(), 3u + 50u);
    // The loop ends on the count: item 50 is not even asked for.
    EXPECT_EQ(profile.Reads().back(), std::string(kFile) + "|FoldItem|49");
}

TEST(GroupConfig, OverlongTextsAreCutAtTheirBuffersAndNothingSpillsIntoTheNextRow) {
    // The first three items each overflow somewhere else: item 0 in the command, item 1 in the
    // name, item 2 already in the read of the whole value, which is 200 + 1 + 600 = 801 characters
    // long. Item 3 is short and shows whether a neighbour spilled over.
    const std::string ini = "[Program Group]\nFoldName=" + std::string(300, 'g') +
                            "\n[FoldItem]\nNumOfFoldItem=4\n"
                            "0=" +
                            std::string(300, 'c') +
                            ",n0\n"
                            "1=c1," +
                            std::string(300, 'n') +
                            "\n"
                            "2=" +
                            std::string(200, 'c') + "," + std::string(600, 'n') +
                            "\n"
                            "3=a,b\n";
    FakeProfile profile;
    profile.SetFile(kFile, ini);
    auto app = std::make_unique<LumbrixSetup>();
    ASSERT_TRUE(app->ReadGroupConfig(profile, kFile, kAnsi));
    EXPECT_EQ(std::string(app->GroupName()), std::string(255, 'g'));
    EXPECT_EQ(std::string(app->ItemCommand(0)), std::string(255, 'c'));
    // Item 0's value has 303 characters, so the read takes it whole. Only the command is cut, from
    // 300 to 255, and the name after the comma survives.
    EXPECT_STREQ(app->ItemName(0), "n0");
    EXPECT_STREQ(app->ItemCommand(1), "c1");
    EXPECT_EQ(std::string(app->ItemName(1)), std::string(255, 'n'));
    // Item 2's value is cut to 511 characters by the read: 200 + ',' + 310.
    EXPECT_EQ(std::string(app->ItemCommand(2)), std::string(200, 'c'));
    // Two cuts in a row: the read leaves 310 of the 600 name characters, and the name buffer keeps
    // 255 of those.
    EXPECT_EQ(std::string(app->ItemName(2)), std::string(255, 'n'));
    EXPECT_STREQ(app->ItemCommand(3), "a");
    EXPECT_STREQ(app->ItemName(3), "b");
}

}  // namespace
