#pragma once
// The DDE client that carries Program Manager commands to the shell: one
// registration for the link's life, one conversation per command on service
// and topic "PROGMAN".
#include <cstddef>
#include <cstdint>

#include "code_page.h"
#include "dde_client.h"
#include "message_port.h"

namespace lumbrix {

inline constexpr const char* kProgmanService = "PROGMAN";  // service and topic
inline constexpr const char* kDdemlFailureMessage = "Cannot connect with DDEML";
inline constexpr std::uint32_t kExecuteTimeoutMs = 1000;
inline constexpr const char* kExitProgmanCommand = "[ExitProgman(1)]";

// Commands are formatted into a buffer of this size, terminator included.
inline constexpr std::size_t kCommandBufferSize = 256;

// Formats "[CreateGroup(<group>,1)]" / "[AddItem(<command>,<name>)]" into
// `buffer`, the arguments inserted as they are. A command is formatted whole
// or not at all: false, with the buffer empty, when the text would not fit
// the buffer, or when an argument holds '[' or ']' (by characters), which
// would end the command early and start another one in the same text.
bool FormatCreateGroup(char (&buffer)[kCommandBufferSize], const char* groupName, const CodePage& codePage);
bool FormatAddItem(char (&buffer)[kCommandBufferSize], const char* commandLine, const char* displayName,
                   const CodePage& codePage);

class CProgmanLink {
public:
    CProgmanLink(DdeClient& dde, MessagePort& messages) : m_dde(dde), m_messages(messages) {}

    // Registers the DDE client. On failure shows kDdemlFailureMessage once;
    // the link is then unregistered and every command is dropped.
    void Connect();

    // Sends `command` in a conversation of its own. 1 when the shell
    // accepted it, 0 otherwise (not registered, no server, refused, time-out).
    int Execute(const char* command);

private:
    DdeClient& m_dde;
    MessagePort& m_messages;
    DdeRegistration m_registration;  // from Connect on; ended when the link goes
};

}  // namespace lumbrix
