// The driver's load and its log writer over the kernel stand-in: the order in
// which the device becomes reachable, the pool its lines live in, where the
// log goes and with which access list, and what happens when the log's file
// fails, is a link, or blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "fake_kernel.h"

extern "C" {
#include "modemsim/dispatch.h"
#include "modemsim/log_writer.h"
#include "modemsim/platform.h"
NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
}

namespace modemsim::test {
namespace {

const char kFolder[] = "\\SystemRoot\\System32\\LogFiles\\modemsim";
const char kLog[] = "\\SystemRoot\\System32\\LogFiles\\modemsim\\modemsim.log";
const char kSystem[] = "S-1-5-18";
const char kAdministrators[] = "S-1-5-32-544";

std::vector<WCHAR> Wide(const std::string& text) { return std::vector<WCHAR>(text.begin(), text.end() + 1); }

// Lines of the log that start with `kind`.
std::vector<std::string> Lines(const std::string& log, const std::string& kind) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(kind + " ", 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

class DriverTest : public testing::Test {
protected:
    void SetUp() override { Kernel().Reset(); }
    void TearDown() override {
        Kernel().ReleaseOpens();
        ASSERT_TRUE(Kernel().WaitForThreads(30)) << "the log writer never ended";
    }

    void Load() {
        ASSERT_EQ(DriverEntry(&driver, &registryPath), STATUS_SUCCESS);
        loaded = true;
    }
    // The unload, run aside: true when it returned within `seconds`.
    bool UnloadReturnsWithin(int seconds) {
        auto unload = std::async(std::launch::async, [this] { driver.DriverUnload(&driver); });
        const bool returned = unload.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
        Kernel().ReleaseOpens();
        unload.wait();
        return returned;
    }

    DRIVER_OBJECT driver{};
    std::vector<WCHAR> pathText = Wide("\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Services\\modemsim");
    UNICODE_STRING registryPath{static_cast<USHORT>((pathText.size() - 1) * 2),
                                static_cast<USHORT>(pathText.size() * 2), pathText.data()};
    bool loaded = false;
};

TEST_F(DriverTest, TheDispatchTableIsCompleteBeforeTheDeviceExistsAndLinesLiveInNoExecutePool) {
    Load();
    EXPECT_TRUE(Kernel().tableFilledAtCreate)
        << "a request could reach the device before its dispatch routine";
    ASSERT_NE(driver.DeviceObject, nullptr);
    EXPECT_EQ(driver.DeviceObject->Flags & DO_DEVICE_INITIALIZING, 0u);
    MsLogEventNow("TEST");
    ASSERT_FALSE(Kernel().poolTypes.empty());
    for (POOL_TYPE type : Kernel().poolTypes) EXPECT_EQ(type, NonPagedPoolNx);
    EXPECT_TRUE(UnloadReturnsWithin(30));
}

// The device's access list: SYSTEM and Administrators, each with the file
// rights themselves (FILE_ALL_ACCESS, "FA"), which grant what a program asks
// for however the call that sets the list treats generic bits.
TEST_F(DriverTest, TheDeviceIsOpenToSystemAndAdministratorsWithTheFileRights) {
    Load();
    const std::vector<std::vector<AceRecord>> expected = {
        {{0, FILE_ALL_ACCESS, kSystem}, {0, FILE_ALL_ACCESS, kAdministrators}}};
    EXPECT_EQ(Kernel().securitySets, expected);
    EXPECT_TRUE(Kernel().lastSetProtected) << "the device's list takes entries from above";
    EXPECT_TRUE(UnloadReturnsWithin(30));
}

TEST_F(DriverTest, TheLogGoesToAnAdministratorsOnlyFolderWithoutFollowingLinks) {
    Load();
    MsLogEventNow("TEST");
    EXPECT_EQ(Lines(Kernel().Contents(kLog), "LOAD").size(), 1u);
    EXPECT_EQ(Lines(Kernel().Contents(kLog), "TEST").size(), 1u);
    bool folderMade = false;
    for (const CreateCall& call : Kernel().creates) {
        SCOPED_TRACE(call.path);
        EXPECT_TRUE(call.options & FILE_OPEN_REPARSE_POINT) << "an open that follows links";
        if (call.path == kFolder) {
            folderMade = true;
            EXPECT_TRUE(call.options & FILE_DIRECTORY_FILE);
            const std::vector<std::pair<unsigned, std::string>> acl = {
                {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kSystem},
                {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kAdministrators}};
            EXPECT_EQ(call.acl, acl);
            EXPECT_TRUE(call.aclProtected);
        }
        if (call.path == kLog) EXPECT_TRUE(call.relative) << "the log is opened by its full path again";
    }
    EXPECT_TRUE(folderMade);
    EXPECT_TRUE(UnloadReturnsWithin(30));
}

// The object manager finds names without regard to case (the driver asks so):
// folders held in another spelling than the driver's are its folders.
TEST_F(DriverTest, TheLogFoldersAreFoundWhateverTheCaseTheyAreHeldIn) {
    {
        std::lock_guard<std::mutex> lock(Kernel().mutex);
        Kernel().folders = {"\\SystemRoot\\SYSTEM32\\logfiles", "\\SystemRoot\\SYSTEM32\\logfiles\\MODEMSIM"};
    }
    Load();
    MsLogEventNow("TEST");
    EXPECT_EQ(Lines(Kernel().Contents(kLog), "LOAD").size(), 1u);
    EXPECT_EQ(Lines(Kernel().Contents(kLog), "TEST").size(), 1u);
    EXPECT_EQ(Kernel().folders.size(), 2u) << "the folder was made again under the driver's spelling";
    EXPECT_TRUE(UnloadReturnsWithin(30));
}

// Where \SystemRoot does not resolve (Wine 8), the same folder through C:.
TEST_F(DriverTest, WithoutSystemRootTheSameFolderThroughTheDriveIsUsed) {
    Kernel().hasSystemRoot = false;
    Load();
    EXPECT_EQ(
        Lines(Kernel().Contents("\\??\\C:\\windows\\system32\\LogFiles\\modemsim\\modemsim.log"), "LOAD")
            .size(),
        1u);
    EXPECT_TRUE(UnloadReturnsWithin(30));
}

// A scripted LogFile names another file in the log folder: a file name, opened
// relative to the folder as the log is. A path (absolute, into a subfolder, out
// of the folder, a stream) is refused: no file is opened for it, and its lines
// are counted lost.
TEST_F(DriverTest, AScriptedLogFileIsANameInTheLogFolderNeverAPath) {
    struct Case {
        int line;
        const wchar_t* logFile;
        const char* writtenTo;  // null: refused
    };
    const Case cases[] = {
        {__LINE__, L"moved.log", "\\SystemRoot\\System32\\LogFiles\\modemsim\\moved.log"},
        {__LINE__, L"moved run 2.log", "\\SystemRoot\\System32\\LogFiles\\modemsim\\moved run 2.log"},
        {__LINE__, L"\\??\\C:\\somewhere\\x.log", nullptr},
        {__LINE__, L"\\SystemRoot\\System32\\LogFiles\\modemsim\\x.log", nullptr},
        {__LINE__, L"sub\\x.log", nullptr},
        {__LINE__, L"..\\x.log", nullptr},
        {__LINE__, L"../x.log", nullptr},
        {__LINE__, L"..", nullptr},
        {__LINE__, L"x.log:hidden", nullptr},
        {__LINE__, L"C:x.log", nullptr},
        {__LINE__, L"x\tlog", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        Kernel().Reset();
        Load();
        {
            std::lock_guard<std::mutex> lock(Kernel().mutex);
            Kernel().scriptedLogFile = std::wstring(c.logFile);
            Kernel().creates.clear();
        }
        MsLogEventNow("SCRIPTED");
        std::vector<CreateCall> creates;
        {
            std::lock_guard<std::mutex> lock(Kernel().mutex);
            Kernel().scriptedLogFile.clear();
            creates = Kernel().creates;
        }
        MsLogEventNow("AFTER");
        const std::string log = Kernel().Contents(kLog);
        if (c.writtenTo) {
            EXPECT_EQ(Lines(Kernel().Contents(c.writtenTo), "SCRIPTED").size(), 1u);
            ASSERT_EQ(creates.size(), 1u);
            EXPECT_EQ(creates[0].path, c.writtenTo);
            EXPECT_TRUE(creates[0].relative) << "opened by its full path";
            EXPECT_TRUE(creates[0].options & FILE_OPEN_REPARSE_POINT);
            EXPECT_TRUE(Lines(log, "LOST").empty()) << log;
        } else {
            EXPECT_TRUE(creates.empty()) << "a file was opened for " << creates[0].path;
            const std::vector<std::string> lost = Lines(log, "LOST");
            ASSERT_EQ(lost.size(), 1u) << log;
            EXPECT_NE(lost[0].find("count=1 full=0 open=1 write=0 stopped=0"), std::string::npos) << lost[0];
        }
        EXPECT_TRUE(Lines(log, "SCRIPTED").empty()) << "the scripted line went to the usual log";
        EXPECT_EQ(Lines(log, "AFTER").size(), 1u);
        EXPECT_TRUE(UnloadReturnsWithin(30));
        ASSERT_TRUE(Kernel().WaitForThreads(30));
    }
}

// Lines that do not reach the file are counted, by cause, in the LOST line
// before the next line that does.
TEST_F(DriverTest, FailedOpensWritesAndLinksAreCountedInTheLostLine) {
    struct Case {
        int line;
        const char* what;
        void (*breakIt)(StandinKernel&);
        const char* counts;
    };
    const Case cases[] = {
        {__LINE__, "the open fails", [](StandinKernel& k) { k.logOpenStatus = STATUS_ACCESS_DENIED; },
         "count=3 full=0 open=3 write=0 stopped=0"},
        {__LINE__, "the log file is a link", [](StandinKernel& k) { k.reparsePoints.insert(kLog); },
         "count=3 full=0 open=3 write=0 stopped=0"},
        {__LINE__, "the writes are short", [](StandinKernel& k) { k.shortWrites = true; },
         "count=3 full=0 open=0 write=3 stopped=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        Kernel().Reset();
        Load();
        {
            std::lock_guard<std::mutex> lock(Kernel().mutex);
            c.breakIt(Kernel());
        }
        for (int i = 0; i < 3; ++i) MsLogEventNow("LOSTLINE");
        {
            std::lock_guard<std::mutex> lock(Kernel().mutex);
            Kernel().logOpenStatus = STATUS_SUCCESS;
            Kernel().reparsePoints.clear();
            Kernel().shortWrites = false;
            Kernel().files[kLog].clear();
        }
        MsLogEventNow("AFTER");
        const std::string log = Kernel().Contents(kLog);
        const std::vector<std::string> lost = Lines(log, "LOST");
        ASSERT_EQ(lost.size(), 1u) << log;
        EXPECT_NE(lost[0].find(c.counts), std::string::npos) << lost[0];
        EXPECT_LT(log.find("LOST"), log.find("AFTER"));
        EXPECT_TRUE(Lines(log, "LOSTLINE").empty()) << "a line went through a link or in part";
        EXPECT_TRUE(UnloadReturnsWithin(30));
        ASSERT_TRUE(Kernel().WaitForThreads(30));
    }
}

// A file call that never returns holds neither the requests nor the unload
// past their bounds where the kernel keeps the image for the writer; the
// lines it kept from the file are reported once it gets through.
TEST_F(DriverTest, ABlockedOpenHoldsNeitherRequestsNorTheUnloadPastTheirBounds) {
    Load();
    {
        std::lock_guard<std::mutex> lock(Kernel().mutex);
        Kernel().logOpenBlocks = true;
    }
    for (int i = 0; i < 3; ++i) MsLogEventNow("HELD");  // each waits its bounded time, then the rest none
    EXPECT_TRUE(UnloadReturnsWithin(20)) << "the unload waited for the blocked writer";
    ASSERT_TRUE(Kernel().WaitForThreads(30));
    const std::string log = Kernel().Contents(kLog);
    const std::vector<std::string> lost = Lines(log, "LOST");
    ASSERT_EQ(lost.size(), 1u) << log;
    EXPECT_NE(lost[0].find("count=2 full=0 open=0 write=0 stopped=2"), std::string::npos) << lost[0];
}

// Without IoCreateSystemThread the image would go while the writer still runs
// in it: there the unload waits until the writer has left.
TEST_F(DriverTest, WithoutTheKernelsHoldOnTheImageTheUnloadWaitsForTheWriter) {
    Kernel().hasIoCreateSystemThread = false;
    Load();
    {
        std::lock_guard<std::mutex> lock(Kernel().mutex);
        Kernel().logOpenBlocks = true;
    }
    MsLogEventNow("HELD");
    auto unload = std::async(std::launch::async, [this] { driver.DriverUnload(&driver); });
    EXPECT_EQ(unload.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
    EXPECT_EQ(Kernel().threadsRunning, 1);
    Kernel().ReleaseOpens();
    unload.wait();
    EXPECT_EQ(Kernel().threadsRunning, 0);
}

}  // namespace
}  // namespace modemsim::test
