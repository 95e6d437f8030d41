// The start-up sequence over all its ports: configuration path, group over
// DDE, closing of the group's window, registry clean-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "fake_profile.h"
#include "fake_registry.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "progman_fakes.h"

namespace {

using lumbrix::RegistryRoot;
using Texts = std::vector<std::string>;

constexpr const char* kModule = "C:\\setup\\Lumbrix.exe";
constexpr const char* kConfig = "C:\\setup\\Lumbrix.dat";

const std::string kCleanup =
    "[Del_Registry]\nDel_RegNum=1\n"
    "[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Demo\n"
    "Del_CheckParentKey=Old\nDel_DoubleCheck=0\nDel_Type=3\n";

std::string Group(const std::string& extra) {
    return "[Program Group]\nFoldName=Tools\n[FoldItem]\nNumOfFoldItem=2\n0=C:\\a.exe,A\n1=C:\\b.exe,B\n" +
           extra;
}

struct Rig {
    lumbrix_test::FakeProfile profile;
    lumbrix_test::FakeRegistry registry;
    lumbrix_test::FakeDde dde;
    lumbrix_test::FakeMessages messages;
    lumbrix_test::FakeClock clock;
    lumbrix_test::FakeWindows windows{clock};
    lumbrix::SingleByteCodePage codePage;
    lumbrix::LumbrixSetup app;
    char configPath[lumbrix::kConfigPathSize] = {};
    std::uint64_t startedAt = clock.now;

    Rig() { registry.AddKey(RegistryRoot::CurrentUser, "Software\\Demo\\Old"); }

    // The shell opens the group's window `delayMs` after it receives CreateGroup.
    lumbrix::WindowHandle ShellOpensGroupWindowAfter(std::uint64_t delayMs) {
        const lumbrix::WindowHandle window = windows.AddWindow("Tools", ~0ull);
        dde.onCommand = [this, window, delayMs](const std::string& command) {
            if (command == "[CreateGroup(Tools,1)]") windows.ShowAt(window, clock.now + delayMs);
        };
        return window;
    }

    void Run(const std::string& module = kModule) {
        const lumbrix::SetupPorts ports{profile, registry, dde, messages, windows, clock, codePage};
        app.RunStartup(ports, module, configPath);
    }
    bool CleanedUp() const { return !registry.HasKey(RegistryRoot::CurrentUser, "Software\\Demo\\Old"); }
};

TEST(SetupFlow, NoConfigurationFileTouchesNothingAndLooksOnceForNull) {
    Rig rig;
    rig.windows.AddWindow("NULL");
    rig.Run();
    EXPECT_STREQ(rig.configPath, kConfig);
    EXPECT_TRUE(rig.dde.calls.empty());
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.windows.searches, Texts{"NULL"});
    EXPECT_EQ(rig.windows.closed.size(), 1u);
    EXPECT_EQ(rig.clock.slept, 0u);
    EXPECT_EQ(rig.registry.OpenCount(), 0);
    EXPECT_FALSE(rig.CleanedUp());
}

TEST(SetupFlow, GroupThenWindowClosedThenCleanUp) {
    Rig rig;
    rig.profile.SetFile(kConfig, Group("DisplayFolder=0\n") + kCleanup);
    rig.ShellOpensGroupWindowAfter(300);
    bool cleanedBeforeDde = false;
    auto opened = rig.dde.onCommand;
    rig.dde.onCommand = [&](const std::string& command) {
        cleanedBeforeDde = cleanedBeforeDde || rig.CleanedUp();
        opened(command);
    };
    rig.Run();
    EXPECT_EQ(rig.dde.received, (Texts{"[CreateGroup(Tools,1)]", "[AddItem(C:\\a.exe,A)]",
                                       "[AddItem(C:\\b.exe,B)]", "[ExitProgman(1)]"}));
    // The window came 300 ms after CreateGroup; it was waited for and closed.
    ASSERT_EQ(rig.windows.closed.size(), 1u);
    EXPECT_GE(rig.clock.slept, 300u);
    EXPECT_LT(rig.clock.slept, 300u + 2 * lumbrix::kGroupWindowPollMs);
    EXPECT_FALSE(cleanedBeforeDde);
    EXPECT_TRUE(rig.CleanedUp());
    EXPECT_EQ(rig.registry.OpenHandleCount(), 0u);
}

TEST(SetupFlow, AGroupWindowThatNeverComesIsGivenUpWithinTheBound) {
    Rig rig;
    rig.profile.SetFile(kConfig, Group("DisplayFolder=0\n") + kCleanup);
    rig.Run();
    EXPECT_TRUE(rig.windows.closed.empty());
    EXPECT_GE(rig.clock.now - rig.startedAt, lumbrix::kGroupWindowWaitMs);
    EXPECT_LT(rig.clock.now - rig.startedAt, lumbrix::kGroupWindowWaitMs + lumbrix::kGroupWindowPollMs + 1);
    EXPECT_TRUE(rig.CleanedUp());
}

TEST(SetupFlow, WithoutAGroupMadeInThisRunTheWindowIsLookedForOnce) {
    const struct {
        int line;
        const char* what;
        std::string ini;
        bool shellAccepts;
    } rows[] = {
        {__LINE__, "NumOfFoldItem 0: no group",
         "[Program Group]\nFoldName=Tools\n[FoldItem]\nDisplayFolder=0\n", true},
        {__LINE__, "the shell refused CreateGroup", Group("DisplayFolder=0\n"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
        Rig rig;
        rig.profile.SetFile(kConfig, row.ini);
        rig.dde.accepts = [&row](const std::string&) { return row.shellAccepts; };
        rig.windows.AddWindow("Tools", rig.clock.now + 100);  // would show up later
        rig.Run();
        EXPECT_EQ(rig.windows.searches, Texts{"Tools"});
        EXPECT_TRUE(rig.windows.closed.empty());
        EXPECT_EQ(rig.clock.slept, 0u);
    }
}

TEST(SetupFlow, AnExistingWindowIsClosedWithoutAGroup) {
    Rig rig;
    rig.profile.SetFile(kConfig,
                        "[Program Group]\nFoldName=Tools\n[FoldItem]\nDisplayFolder=0\nNumOfFoldItem=0\n");
    const lumbrix::WindowHandle window = rig.windows.AddWindow("Tools");
    rig.Run();
    EXPECT_TRUE(rig.dde.calls.empty());
    EXPECT_EQ(rig.windows.closed, std::vector<lumbrix::WindowHandle>{window});
}

TEST(SetupFlow, DisplayFolderOtherThanZeroOrAbsentLeavesTheWindowAlone) {
    for (const std::string extra : {"", "DisplayFolder=1\n", "DisplayFolder=-3\n"}) {
        SCOPED_TRACE(extra);
        Rig rig;
        rig.profile.SetFile(kConfig, Group(extra));
        rig.windows.AddWindow("Tools");
        rig.Run();
        EXPECT_EQ(rig.dde.received.size(), 4u);
        EXPECT_TRUE(rig.windows.searches.empty());
        EXPECT_TRUE(rig.windows.closed.empty());
    }
}

TEST(SetupFlow, AnEmptyGroupNameNeverLooksForAnUntitledWindow) {
    Rig rig;
    rig.profile.SetFile(
        kConfig, "[Program Group]\nFoldName=\n[FoldItem]\nDisplayFolder=0\nNumOfFoldItem=1\n0=C:\\a.exe,A\n");
    rig.windows.AddWindow("");
    rig.Run();
    EXPECT_EQ(rig.dde.received, (Texts{"[CreateGroup(,1)]", "[AddItem(C:\\a.exe,A)]", "[ExitProgman(1)]"}));
    EXPECT_TRUE(rig.windows.searches.empty());
    EXPECT_TRUE(rig.windows.closed.empty());
}

TEST(SetupFlow, AFailedRegistrationShowsOneMessageAndTheRestStillRuns) {
    Rig rig;
    rig.profile.SetFile(kConfig, Group("DisplayFolder=0\n") + kCleanup);
    rig.dde.initializeError = 0x4009;  // DMLERR_INVALIDPARAMETER
    rig.windows.AddWindow("Tools");
    rig.Run();
    EXPECT_EQ(rig.messages.shown, Texts{"Cannot connect with DDEML"});
    EXPECT_TRUE(rig.dde.received.empty());
    EXPECT_EQ(rig.windows.closed.size(), 1u);  // single look: no group was made
    EXPECT_EQ(rig.clock.slept, 0u);
    EXPECT_TRUE(rig.CleanedUp());
}

TEST(SetupFlow, AProgramPathTooLongForTheConfigurationPathReadsNoFile) {
    Rig rig;
    const std::string module = "C:\\" + std::string(260, 'd') + "\\Lumbrix.exe";
    rig.profile.SetFile(module.substr(0, module.size() - 4) + ".dat", Group("DisplayFolder=0\n") + kCleanup);
    rig.Run(module);
    EXPECT_STREQ(rig.configPath, "");
    EXPECT_TRUE(rig.profile.Reads().empty());
    EXPECT_TRUE(rig.dde.calls.empty());
    EXPECT_EQ(rig.windows.searches, Texts{"NULL"});
    EXPECT_EQ(rig.registry.OpenCount(), 0);
    EXPECT_FALSE(rig.CleanedUp());
}

}  // namespace
