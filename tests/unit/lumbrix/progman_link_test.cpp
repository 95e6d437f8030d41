// The Program Manager link: the command sequence the shell receives, one
// conversation per command, and a failed registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "fake_profile.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "progman_fakes.h"
#include "lumbrix/core/progman_link.h"

namespace {

using lumbrix::LumbrixSetup;
using lumbrix_test::FakeDde;
using lumbrix_test::FakeMessages;
using Commands = std::vector<std::string>;

const lumbrix::SingleByteCodePage kAnsi;
const lumbrix::ShiftJisCodePage kShiftJis;
constexpr const char* kFile = "C:\\setup\\Lumbrix.dat";

struct Item {
    std::string command;
    std::string name;
};

// A set-up that has read a file naming `group`, "NumOfFoldItem" `count` and
// `items` (each value quoted, so that its blanks stay).
std::unique_ptr<LumbrixSetup> MakeApp(const std::string& group, int count, const std::vector<Item>& items) {
    std::string ini =
        "[Program Group]\nFoldName=" + group + "\n[FoldItem]\nNumOfFoldItem=" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        ini += std::to_string(i) + "=\"" + items[i].command + "," + items[i].name + "\"\n";
    }
    lumbrix_test::FakeProfile profile;
    profile.SetFile(kFile, ini);
    auto app = std::make_unique<LumbrixSetup>();
    app->ReadGroupConfig(profile, kFile, kAnsi);
    return app;
}

TEST(ProgmanSequence, CommandsTheShellReceives) {
    const struct {
        int line;
        std::string group;
        int count;
        std::vector<Item> items;
        Commands expected;
    } rows[] = {
        // The list ended at item 0: a group without items.
        {__LINE__, "Tools", 1, {}, {"[CreateGroup(Tools,1)]", "[ExitProgman(1)]"}},
        {__LINE__, "Tools", -1, {{"C:\\a.exe", "A"}}, {"[CreateGroup(Tools,1)]", "[ExitProgman(1)]"}},
        {__LINE__,
         "Tools",
         3,
         {{"C:\\a.exe", "A"}, {"C:\\b.exe", "B"}, {"C:\\c.exe", "C"}},
         {"[CreateGroup(Tools,1)]", "[AddItem(C:\\a.exe,A)]", "[AddItem(C:\\b.exe,B)]",
          "[AddItem(C:\\c.exe,C)]", "[ExitProgman(1)]"}},
        {__LINE__,
         "",
         1,
         {{"C:\\a.exe", "A"}},
         {"[CreateGroup(,1)]", "[AddItem(C:\\a.exe,A)]", "[ExitProgman(1)]"}},
        {__LINE__,
         "G",
         1,
         {{"C:\\a.exe", ""}},
         {"[CreateGroup(G,1)]", "[AddItem(C:\\a.exe,)]", "[ExitProgman(1)]"}},
        {__LINE__,
         "My Tools",
         1,
         {{" C:\\a.exe ", " A b "}},
         {"[CreateGroup(My Tools,1)]", "[AddItem( C:\\a.exe , A b )]", "[ExitProgman(1)]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        FakeDde dde;
        FakeMessages messages;
        auto app = MakeApp(row.group, row.count, row.items);
        app->CreateProgramGroup(dde, messages, kAnsi);
        EXPECT_EQ(dde.received, row.expected);
        EXPECT_TRUE(dde.malformed.empty());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_LE(dde.maxOpenConversations, 1);
        EXPECT_TRUE(dde.liveConversations.empty());
        EXPECT_TRUE(dde.liveStringHandles.empty());
        EXPECT_FALSE(dde.registered);
    }
}

TEST(ProgmanSequence, EachCommandHasAConversationOfItsOwn) {
    FakeDde dde;
    FakeMessages messages;
    auto app = MakeApp("G", 1, {{"C:\\a.exe", "A"}});
    app->CreateProgramGroup(dde, messages, kAnsi);
    const Commands perCommand = {"CreateStringHandle PROGMAN", "Connect", "Execute 1000", "Disconnect",
                                 "FreeStringHandle"};
    Commands expected = {"Initialize"};
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), perCommand.begin(), perCommand.end());
    expected.push_back("Uninitialize 4660");
    EXPECT_EQ(dde.calls, expected);
}

TEST(ProgmanSequence, RefusedCommandsDoNotStopTheNextOnes) {
    FakeDde dde;
    FakeMessages messages;
    dde.accepts = [](const std::string&) { return false; };
    auto app = MakeApp("G", 2, {{"C:\\a.exe", "A"}, {"C:\\b.exe", "B"}});
    app->CreateProgramGroup(dde, messages, kAnsi);
    EXPECT_EQ(dde.received, (Commands{"[CreateGroup(G,1)]", "[AddItem(C:\\a.exe,A)]",
                                      "[AddItem(C:\\b.exe,B)]", "[ExitProgman(1)]"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ProgmanSequence, NoServerMeansEveryCommandIsTriedOnceAndNoMessage) {
    FakeDde dde;
    FakeMessages messages;
    dde.serverPresent = false;
    auto app = MakeApp("G", 2, {{"C:\\a.exe", "A"}, {"C:\\b.exe", "B"}});
    app->CreateProgramGroup(dde, messages, kAnsi);
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "Connect"), 4);
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "Execute 1000"), 0);
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "FreeStringHandle"), 4);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ProgmanSequence, AFailedRegistrationShowsOneMessageAndTheSequenceGoesOn) {
    FakeDde dde;
    FakeMessages messages;
    dde.initializeError = 0x400f;  // DMLERR_SYS_ERROR
    auto app = MakeApp("G", 3, {{"C:\\a.exe", "A"}, {"C:\\b.exe", "B"}, {"C:\\c.exe", "C"}});
    app->CreateProgramGroup(dde, messages, kAnsi);
    EXPECT_EQ(messages.shown, Commands{"Cannot connect with DDEML"});
    EXPECT_TRUE(dde.received.empty());
    EXPECT_EQ(dde.maxOpenConversations, 0);
    // Every command was still tried (string handle, then freed) and the
    // registration ended with the instance still 0.
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "FreeStringHandle"), 5);
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "Connect with wildcard"), 0);
    EXPECT_EQ(dde.calls.back(), "Uninitialize 0");
}

TEST(ProgmanLinkExecute, NoStringHandleMeansNoConnectionRatherThanAWildcardOne) {
    FakeDde dde;
    FakeMessages messages;
    lumbrix::CProgmanLink link(dde, messages);
    link.Connect();
    dde.failStringHandles = true;
    EXPECT_EQ(link.Execute("[ExitProgman(1)]"), 0);
    EXPECT_EQ(std::count(dde.calls.begin(), dde.calls.end(), "Connect"), 0);
    EXPECT_EQ(dde.calls.back(), "FreeStringHandle");
}

TEST(ProgmanLinkExecute, ReportsWhetherTheShellAccepted) {
    FakeDde dde;
    FakeMessages messages;
    dde.accepts = [](const std::string& command) { return command == "[ExitProgman(1)]"; };
    lumbrix::CProgmanLink link(dde, messages);
    link.Connect();
    EXPECT_EQ(link.Execute("[ExitProgman(1)]"), 1);
    EXPECT_EQ(link.Execute("[Nonsense]"), 0);
}

// Commands that do not fit the 256-byte buffer go out whole or not at all.
TEST(ProgmanLimits, ACommandThatDoesNotFitIsNotSentAndNothingIsCut) {
    const std::string name238(238, 'g');  // "[CreateGroup(" + 238 + ",1)]" = 255 characters
    const std::string cmd120(120, 'c');
    const std::string name123(123, 'n');  // "[AddItem(" + 120 + "," + 123 + ")]" = 255 characters
    const struct {
        int line;
        std::string group;
        std::vector<Item> items;
        Commands expected;
    } rows[] = {
        {__LINE__,
         name238,
         {{cmd120, name123}},
         {"[CreateGroup(" + name238 + ",1)]", "[AddItem(" + cmd120 + "," + name123 + ")]",
          "[ExitProgman(1)]"}},
        // An item one character too long is left out; the others go.
        {__LINE__,
         "G",
         {{cmd120, name123 + "n"}, {"C:\\a.exe", "A"}},
         {"[CreateGroup(G,1)]", "[AddItem(C:\\a.exe,A)]", "[ExitProgman(1)]"}},
        // A group name one character too long: no CreateGroup, so no AddItem
        // either (the shell would add them to the group it made last).
        {__LINE__, name238 + "g", {{"C:\\a.exe", "A"}}, {"[ExitProgman(1)]"}},
        // Fields cut to 255 characters by the reading never fit.
        {__LINE__,
         "G",
         {{std::string(255, 'c'), ""}, {"", std::string(255, 'n')}},
         {"[CreateGroup(G,1)]", "[ExitProgman(1)]"}},
        // A bracket would end the command and start another in the same text.
        {__LINE__,
         "G",
         {{"C:\\a.exe", "A)][CreateGroup(X"}, {"C:\\b.exe", "B"}},
         {"[CreateGroup(G,1)]", "[AddItem(C:\\b.exe,B)]", "[ExitProgman(1)]"}},
        {__LINE__, "G,1)][ExitProgman(1)", {{"C:\\a.exe", "A"}}, {"[ExitProgman(1)]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        FakeDde dde;
        FakeMessages messages;
        auto app = MakeApp(row.group, static_cast<int>(row.items.size()), row.items);
        app->CreateProgramGroup(dde, messages, kAnsi);
        EXPECT_EQ(dde.received, row.expected);
    }
}

TEST(ProgmanLimits, ABracketAsTheSecondByteOfADoubleByteCharacterIsNoBracket) {
    char buffer[lumbrix::kCommandBufferSize];
    // "\x83\x5b" (a katakana long vowel mark) ends in '[' as a byte.
    EXPECT_TRUE(lumbrix::FormatAddItem(buffer, "C:\\a.exe", "\x83\x5b\x83\x5d", kShiftJis));
    EXPECT_STREQ(buffer, "[AddItem(C:\\a.exe,\x83\x5b\x83\x5d)]");
    EXPECT_FALSE(lumbrix::FormatAddItem(buffer, "C:\\a.exe", "\x83\x5b\x83\x5d", kAnsi));
    EXPECT_STREQ(buffer, "");
}

}  // namespace
