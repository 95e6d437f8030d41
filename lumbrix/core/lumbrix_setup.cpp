#include "lumbrix_setup.h"

#include <string>

#include "common/bounded_text.h"
#include "field_splitter.h"
#include "progman_link.h"
#include "reg_cleaner.h"

namespace lumbrix {

namespace {

// A configuration file that is not there: every read gives its default.
class AbsentFile : public ProfileReader {
public:
    std::string GetString(const std::string&, const std::string&, const std::string&,
                          const std::string& defaultText, std::size_t bufferSize) override {
        return bufferSize == 0 ? std::string() : defaultText.substr(0, bufferSize - 1);
    }
    std::int32_t GetInt(const std::string&, const std::string&, const std::string&,
                        std::int32_t defaultValue) override {
        return defaultValue;
    }
    std::uint64_t FileBytes(const std::string&) override { return 0; }
};

// A cut field is 255 characters long, and no AddItem with such an argument
// fits the command buffer: a cut field never reaches the shell.
static_assert(kFieldSize - 1 + std::char_traits<char>::length("[AddItem(,)]") > kCommandBufferSize - 1);
// Likewise for a group name cut by the 256-byte read.
static_assert(kGroupNameSize - 1 + std::char_traits<char>::length("[CreateGroup(,1)]") >
              kCommandBufferSize - 1);

}  // namespace

std::string GroupItemKeyName(std::int32_t i) { return std::to_string(i); }

bool BuildConfigPath(std::string_view modulePath, char (&configPath)[kConfigPathSize]) {
    std::string path(modulePath);
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) path.erase(dot);
    path += kConfigExtension;
    return common::CopyToField(configPath, path, common::IfTooLong::Empty);
}

void LumbrixSetup::RunStartup(const SetupPorts& ports, std::string_view modulePath,
                              char (&configPath)[kConfigPathSize]) {
    AbsentFile absent;
    ProfileReader& profile = BuildConfigPath(modulePath, configPath) ? ports.profile : absent;

    if (ReadGroupConfig(profile, configPath, ports.codePage)) {
        CreateProgramGroup(ports.dde, ports.messages, ports.codePage);
    }
    if (m_nDisplayFolder == 0) CloseGroupWindow(ports.windows, ports.clock);

    CRegCleaner cleaner(ports.registry, profile, m_cleanupCallLimit, m_ruleObserver);
    cleaner.CleanRegistry(configPath);
}

bool LumbrixSetup::ReadGroupConfig(ProfileReader& profile, const char* configPath, const CodePage& codePage) {
    const std::string file(configPath);
    common::CopyToField(m_szGroupName,
                        profile.GetString(file, kGroupSection, kGroupNameKey, kNoValue, kGroupNameSize),
                        common::IfTooLong::Cut);
    if (std::string_view(m_szGroupName) == kNoValue) return false;

    m_nDisplayFolder = profile.GetInt(file, kItemSection, kDisplayFolderKey, 1);
    m_nItemCount = profile.GetInt(file, kItemSection, kItemCountKey, 0);
    if (m_nItemCount == 0) return false;
    if (m_nItemCount < 0) return true;
    if (m_nItemCount > kMaxItems) m_nItemCount = kMaxItems;

    for (std::int32_t i = 0; i < m_nItemCount; ++i) {
        char value[kItemValueSize];
        common::CopyToField(
            value, profile.GetString(file, kItemSection, GroupItemKeyName(i), kNoValue, kItemValueSize),
            common::IfTooLong::Cut);
        if (std::string_view(value) == kNoValue) {
            m_nItemCount = i;
            break;
        }
        CFieldSplitter splitter(codePage);
        splitter.GetField(value, m_szItemCommand[i], kFieldSize, kItemSeparators, 1);
        splitter.GetField(value, m_szItemName[i], kFieldSize, kItemSeparators, 2);
    }
    return true;
}

const char* LumbrixSetup::ItemCommand(std::int32_t index) const {
    return index >= 0 && index < kMaxItems ? m_szItemCommand[index] : "";
}

const char* LumbrixSetup::ItemName(std::int32_t index) const {
    return index >= 0 && index < kMaxItems ? m_szItemName[index] : "";
}

void LumbrixSetup::CreateProgramGroup(DdeClient& dde, MessagePort& messages, const CodePage& codePage) {
    CProgmanLink link(dde, messages);
    link.Connect();

    char command[kCommandBufferSize];
    m_bGroupCreated = false;
    if (FormatCreateGroup(command, m_szGroupName, codePage)) {
        m_bGroupCreated = link.Execute(command) == 1;
        for (std::int32_t i = 0; i < m_nItemCount; ++i) {
            if (FormatAddItem(command, m_szItemCommand[i], m_szItemName[i], codePage)) {
                link.Execute(command);
            }
        }
    }
    link.Execute(kExitProgmanCommand);
}

void LumbrixSetup::CloseGroupWindow(WindowFinder& windows, Clock& clock) {
    if (m_szGroupName[0] == '\0') return;
    const std::string title(m_szGroupName);
    WindowHandle window = windows.FindTopLevel(title);
    if (window == kNoWindow && m_bGroupCreated) {
        const std::uint64_t start = clock.NowMs();
        while (window == kNoWindow && clock.NowMs() - start < kGroupWindowWaitMs) {
            clock.SleepMs(kGroupWindowPollMs);
            window = windows.FindTopLevel(title);
        }
    }
    if (window != kNoWindow) windows.PostClose(window);
}

}  // namespace lumbrix
