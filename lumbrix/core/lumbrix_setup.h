#pragma once
// The set-up tool's whole job, over ports: find the configuration file beside
// the program, read the program group and its items, have the shell make
// them over Program Manager DDE, close the group's window when asked, and run
// the registry clean-up. The application object derives from this class.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "code_page.h"
#include "dde_client.h"
#include "profile_reader.h"
#include "progman_link.h"
#include "registry.h"
#include "window_finder.h"

namespace lumbrix {

// Sizes of the fixed buffers, terminator included.
inline constexpr std::size_t kConfigPathSize = 256;
inline constexpr std::size_t kGroupNameSize = 256;
inline constexpr std::size_t kItemValueSize = 512;
inline constexpr std::size_t kFieldSize = 256;
inline constexpr std::int32_t kMaxItems = 50;

// The configuration file: the program's path with ".dat" for its extension.
inline constexpr const char* kConfigExtension = ".dat";
inline constexpr const char* kGroupSection = "Program Group";
inline constexpr const char* kGroupNameKey = "FoldName";
inline constexpr const char* kItemSection = "FoldItem";
inline constexpr const char* kDisplayFolderKey = "DisplayFolder";
inline constexpr const char* kItemCountKey = "NumOfFoldItem";
inline constexpr const char* kNoValue = "NULL";  // compared case-sensitively
inline constexpr const char* kItemSeparators = ",";

// How long the closing step waits for the window of a group made in this run
// (the shell opens it asynchronously), and how often it looks.
inline constexpr std::uint32_t kGroupWindowWaitMs = 3000;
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

class LumbrixSetup {
public:
    LumbrixSetup() = default;
    virtual ~LumbrixSetup() = default;
    LumbrixSetup(const LumbrixSetup&) = delete;
    LumbrixSetup& operator=(const LumbrixSetup&) = delete;

    // Steps 2 to 5 of the start-up (step 1 and the return are the
    // application's): configuration path, group, closing of the group's
    // window, registry clean-up. Every step runs whatever the one before did.
    void RunStartup(const SetupPorts& ports, std::string_view modulePath,
                    char (&configPath)[kConfigPathSize]);

    // Reads the group sections of `configPath`. True when a group is to be
    // made. "NumOfFoldItem" above kMaxItems is clamped to kMaxItems.
    bool ReadGroupConfig(ProfileReader& profile, const char* configPath, const CodePage& codePage);

    // Sends CreateGroup, one AddItem per item and ExitProgman, each in a
    // conversation of its own. A command that does not fit whole is not sent;
    // when CreateGroup is not sent, neither are the AddItems (the shell would
    // put them into whatever group it made last). Always true.
    bool CreateProgramGroup(DdeClient& dde, MessagePort& messages, const CodePage& codePage);

    // Posts WM_CLOSE to the first top-level window titled m_szGroupName.
    // When the shell accepted CreateGroup in this run, waits for the window
    // up to kGroupWindowWaitMs; otherwise looks once. An empty name looks
    // for nothing: an untitled window is never the group's.
    void CloseGroupWindow(WindowFinder& windows, Clock& clock);

    std::int32_t m_nItemCount = 0;
    std::int32_t m_nDisplayFolder = 0;
    char m_szGroupName[kGroupNameSize] = {};
    char m_szItemCommand[kMaxItems][kFieldSize] = {};
    char m_szItemName[kMaxItems][kFieldSize] = {};

protected:
    // The link CreateProgramGroup uses; the application makes its own kind.
    virtual std::unique_ptr<ProgmanLink> NewProgmanLink(DdeClient& dde, MessagePort& messages);

private:
    bool m_bGroupCreated = false;  // the shell accepted CreateGroup in this run
};

}  // namespace lumbrix
