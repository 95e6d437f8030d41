#include "progman_link.h"

#include <cstring>
#include <string>
#include <string_view>

#include "bounded_text.h"

namespace lumbrix {

namespace {

// The shell's parser ends an unquoted argument at a bracket: such an
// argument cannot be carried, and would split the text into two commands.
bool CanCarry(std::string_view argument, const CodePage& codePage) {
    return FindFirstOf(codePage, argument, "[]") == std::string_view::npos;
}

bool FormatWhole(char (&buffer)[kCommandBufferSize], const std::string& text) {
    return CopyText(buffer, text, Overflow::Refuse);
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

ProgmanLink::~ProgmanLink() { m_dde.Uninitialize(m_idInst); }

int ProgmanLink::Connect() {
    m_idInst = 0;
    if (m_dde.Initialize(m_idInst) != 0) m_messages.ShowMessage(kDdemlFailureMessage);
    return 0;
}

int ProgmanLink::Execute(const char* command) {
    int result = 0;
    const DdeStringHandle progman = m_dde.CreateStringHandle(m_idInst, kProgmanService);
    // A string handle of 0 would ask for any service on any topic: no connection then.
    const DdeConversation conversation =
        progman != 0 ? m_dde.Connect(m_idInst, progman, progman) : DdeConversation{0};
    if (conversation != 0) {
        const auto length = static_cast<std::uint32_t>(std::strlen(command) + 1);
        if (m_dde.Execute(conversation, command, length, kExecuteTimeoutMs)) result = 1;
        m_dde.Disconnect(conversation);
    }
    m_dde.FreeStringHandle(m_idInst, progman);
    return result;
}

}  // namespace lumbrix
