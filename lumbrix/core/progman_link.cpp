#include "progman_link.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/bounded_text.h"

namespace lumbrix {

namespace {

// The shell's parser ends an unquoted argument at a bracket: such an
// argument cannot be carried, and would split the text into two commands.
bool CanCarry(std::string_view argument, const CodePage& codePage) {
    return FindFirstOf(codePage, argument, "[]") == std::string_view::npos;
}

bool FormatWhole(char (&buffer)[kCommandBufferSize], const std::string& text) {
    return common::CopyToField(buffer, text, common::IfTooLong::Empty);
}

}  // namespace

bool FormatCreateGroup(char (&buffer)[kCommandBufferSize], const char* groupName, const CodePage& codePage) {
    buffer[0] = '\0';
    if (!CanCarry(groupName, codePage)) return false;
    return FormatWhole(buffer, std::string("[CreateGroup(") + groupName + ",1)]");
}

bool FormatAddItem(char (&buffer)[kCommandBufferSize], const char* commandLine, const char* displayName,
                   const CodePage& codePage) {
    buffer[0] = '\0';
    if (!CanCarry(commandLine, codePage) || !CanCarry(displayName, codePage)) return false;
    return FormatWhole(buffer, std::string("[AddItem(") + commandLine + "," + displayName + ")]");
}

void CProgmanLink::Connect() {
    std::uint32_t error = 0;
    m_registration = RegisterDdeClient(m_dde, error);
    if (error != 0) m_messages.ShowMessage(kDdemlFailureMessage);
}

int CProgmanLink::Execute(const char* command) {
    const DdeString progman = MakeDdeString(m_dde, m_registration.Get(), kProgmanService);
    // kNoStringHandle, passed on, would ask for any service on any topic: no connection then.
    if (progman.Get() == kNoStringHandle) return 0;
    const DdeConversationHolder conversation =
        ConnectDde(m_dde, m_registration.Get(), progman.Get(), progman.Get());
    if (conversation.Get() == kNoConversation) return 0;
    const auto length = static_cast<std::uint32_t>(std::strlen(command) + 1);
    return m_dde.Execute(conversation.Get(), command, length, kExecuteTimeoutMs) ? 1 : 0;
}

}  // namespace lumbrix
