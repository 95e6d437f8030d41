#pragma once
// The set-up tool's whole job, over ports: find the configuration file beside
// the program, read the program group and its items, have the shell make
// them over Program Manager DDE, close the group's window when asked, and run
// the registry clean-up. The application object runs one of these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cleanup_bound.h"
#include "clock.h"
#include "code_page.h"
#include "config_limits.h"
#include "dde_client.h"
#include "message_port.h"
#include "profile_reader.h"
#include "registry.h"
#include "window_finder.h"

namespace lumbrix {

// Sizes of the fixed buffers, terminator included.
inline constexpr std::size_t kConfigPathSize = 256;
inline constexpr std::size_t kGroupNameSize = 256;
inline constexpr std::size_t kItemValueSize = 512;
inline constexpr std::size_t kFieldSize = 256;

// The configuration file: the program's path with ".dat" for its extension.
inline constexpr const char* kConfigExtension = ".dat";
inline constexpr const char* kGroupSection = "Program Group";
inline constexpr const char* kGroupNameKey = "FoldName";
inline constexpr const char* kItemSection = "FoldItem";
inline constexpr const char* kDisplayFolderKey = "DisplayFolder";
inline constexpr const char* kItemCountKey = "NumOfFoldItem";
inline constexpr const char* kNoValue = "NULL";  // compared case-sensitively
inline constexpr const char* kItemSeparators = ",";

// The key of program item i in section "FoldItem": its index in decimal.
std::string GroupItemKeyName(std::int32_t i);

// How long the closing step waits for the window of a group made in this run
// (the shell opens it asynchronously), and how often it looks. The shell
// usually takes well under a second, but a slow or busy machine (the 32-bit
// shell under emulation was measured at 3.3 s) needs far more; the wait ends
// as soon as the window is there.
inline constexpr std::uint32_t kGroupWindowWaitMs = 10000;
inline constexpr std::uint32_t kGroupWindowPollMs = 50;

// Builds the configuration path from the program's path: cut at the last '.'
// of the whole path (a directory's '.' when the file name has none; nothing
// cut when there is none), then ".dat". A path that does not fit is refused:
// false and `configPath` empty, since a cut path would name another file.
bool BuildConfigPath(std::string_view modulePath, char (&configPath)[kConfigPathSize]);

// What the start-up sequence needs of the platform.
struct SetupPorts {
    ProfileReader& profile;
    Registry& registry;
    DdeClient& dde;
    MessagePort& messages;
    WindowFinder& windows;
    Clock& clock;
    const CodePage& codePage;
};

class RuleObserver;

class LumbrixSetup {
public:
    // `cleanupCallLimit`: the bound on the clean-up's calls (see
    // cleanup_bound.h); only an analysis of a file that means to see every
    // step a rule can take asks for another, and gives a `ruleObserver` to be
    // told of each rule the clean-up loads (see reg_cleaner.h).
    explicit LumbrixSetup(std::uint32_t cleanupCallLimit = kMaxCleanupCalls,
                          RuleObserver* ruleObserver = nullptr)
        : m_cleanupCallLimit(cleanupCallLimit), m_ruleObserver(ruleObserver) {}
    LumbrixSetup(const LumbrixSetup&) = delete;
    LumbrixSetup& operator=(const LumbrixSetup&) = delete;

    // The whole job, each part whatever the one before did: the configuration
    // path into `configPath`, the group (when the file names one), the closing
    // of the group's window (when "DisplayFolder" is 0, also without a group),
    // then the registry clean-up.
    void RunStartup(const SetupPorts& ports, std::string_view modulePath,
                    char (&configPath)[kConfigPathSize]);

    // Reads the group sections of `configPath`. True when a group is to be
    // made. "NumOfFoldItem" above kMaxItems is taken as kMaxItems.
    bool ReadGroupConfig(ProfileReader& profile, const char* configPath, const CodePage& codePage);

    // Sends CreateGroup, one AddItem per item and ExitProgman, each in a
    // conversation of its own. A command that does not fit whole is not sent;
    // when CreateGroup is not sent, neither are the AddItems (the shell would
    // put them into whatever group it made last).
    void CreateProgramGroup(DdeClient& dde, MessagePort& messages, const CodePage& codePage);

    // Posts WM_CLOSE to the first top-level window titled with the group's
    // name. When the shell accepted CreateGroup in this run, waits for the
    // window up to kGroupWindowWaitMs; otherwise looks once. An empty name
    // looks for nothing: an untitled window is never the group's.
    void CloseGroupWindow(WindowFinder& windows, Clock& clock);

    // What ReadGroupConfig found: the group's name ("NULL" when none),
    // "DisplayFolder" (0 until read), the item count, and the two fields of
    // item `index`. Items from ItemCount() on, and indexes outside the table,
    // read as the empty text.
    const char* GroupName() const { return m_szGroupName; }
    std::int32_t DisplayFolder() const { return m_nDisplayFolder; }
    std::int32_t ItemCount() const { return m_nItemCount; }
    const char* ItemCommand(std::int32_t index) const;
    const char* ItemName(std::int32_t index) const;

private:
    std::uint32_t m_cleanupCallLimit;
    RuleObserver* m_ruleObserver;
    std::int32_t m_nItemCount = 0;
    std::int32_t m_nDisplayFolder = 0;
    char m_szGroupName[kGroupNameSize] = {};
    char m_szItemCommand[kMaxItems][kFieldSize] = {};
    char m_szItemName[kMaxItems][kFieldSize] = {};
    bool m_bGroupCreated = false;  // the shell accepted CreateGroup in this run
};

}  // namespace lumbrix
