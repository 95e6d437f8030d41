#pragma once
// The kernel under the driver's load and log writer, in memory (what
// modemsim/kernel_standin.h declares, implemented): real threads,
// events and locks, a small file system of NT paths, and a script of how the
// log's files behave (an open that fails or blocks, a short write, a reparse
// point). The state is one process-wide record, reset by each test.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include "modemsim/kernel_standin.h"
}

namespace modemsim::test {

// One ZwCreateFile call, as the driver made it.
struct CreateCall {
    std::string path;  // the full NT path (folder handle's path + "\" + name for a relative open)
    ULONG options = 0;
    ULONG disposition = 0;
    ACCESS_MASK access = 0;
    bool relative = false;
    // The access list given for a new object: (ACE flags, SID text) per entry.
    std::vector<std::pair<unsigned, std::string>> acl;
    bool aclProtected = false;
};

// One entry of an access list the driver set: its flags, rights and SID text.
struct AceRecord {
    unsigned flags = 0;
    ACCESS_MASK mask = 0;
    std::string sid;
    bool operator==(const AceRecord& other) const {
        return flags == other.flags && mask == other.mask && sid == other.sid;
    }
};

struct StandinKernel {
    std::mutex mutex;  // guards everything below
    std::condition_variable changed;

    bool hasIoCreateSystemThread = true;
    bool hasSystemRoot = true;  // false: \SystemRoot does not resolve, as under Wine 8
    // How opens of files named *.log go: an error status, or blocked until released.
    NTSTATUS logOpenStatus = STATUS_SUCCESS;
    bool logOpenBlocks = false;
    int blockedOpens = 0;
    bool shortWrites = false;
    std::set<std::string> reparsePoints;  // paths that are links
    std::wstring scriptedLogFile;         // the LogFile value, when set

    // Paths as first made; opens find them without regard to case when asked
    // with OBJ_CASE_INSENSITIVE, and so does Contents.
    std::map<std::string, std::string> files;  // path -> contents
    std::set<std::string> folders;
    std::vector<CreateCall> creates;
    // Every access list set with ZwSetSecurityObject (the device's), in order.
    std::vector<std::vector<AceRecord>> securitySets;
    bool lastSetProtected = false;
    std::vector<POOL_TYPE> poolTypes;
    int threadsRunning = 0;
    int threadsHoldingDriver = 0;  // made by IoCreateSystemThread and not ended
    // The dispatch table and the device flags when the device was made and
    // when its link was made.
    bool tableFilledAtCreate = false;
    bool tableFilledAtLink = false;
    bool initializingAtLink = false;

    void Reset();
    // Lets every blocked open go on.
    void ReleaseOpens();
    // Waits until no thread of the driver runs; false after `seconds`.
    bool WaitForThreads(int seconds);
    std::string Contents(const std::string& path);
};

StandinKernel& Kernel();

}  // namespace modemsim::test
