#pragma once
// The DDE client that carries Program Manager commands to the shell: one
// registration for the link's life, one conversation per command on service
// and topic "PROGMAN".
#include <cstddef>
#include <cstdint>

#include "code_page.h"
#include "dde_client.h"

namespace lumbrix {

inline constexpr const char* kProgmanService = "PROGMAN";  // service and topic
inline constexpr const char* kDdemlFailureMessage = "Cannot connect with DDEML";
inline constexpr std::uint32_t kExecuteTimeoutMs = 1000;

// The command texts. CreateGroup and AddItem are formatted with their
// arguments inserted as they are; ExitProgman goes out unchanged.
inline constexpr const char* kCreateGroupFormat = "[CreateGroup(%s,1)]";
inline constexpr const char* kAddItemFormat = "[AddItem(%s,%s)]";
inline constexpr const char* kExitProgmanCommand = "[ExitProgman(1)]";

// Commands are formatted into a buffer of this size, terminator included.
inline constexpr std::size_t kCommandBufferSize = 256;

// Formats "[CreateGroup(<group>,1)]" / "[AddItem(<command>,<name>)]" into
// `buffer`. A command is formatted whole or not at all: false, with the
// buffer empty, when the text would not fit the buffer, or when an argument
// holds '[' or ']' (by characters), which would end the command early and
// start another one in the same text.
bool FormatCreateGroup(char (&buffer)[kCommandBufferSize], const char* groupName, const CodePage& codePage);
bool FormatAddItem(char (&buffer)[kCommandBufferSize], const char* commandLine, const char* displayName,
                   const CodePage& codePage);

class ProgmanLink {
public:
    ProgmanLink(DdeClient& dde, MessagePort& messages) : m_dde(dde), m_messages(messages) {}
    // Ends the registration, also when it failed (m_idInst still 0).
    virtual ~ProgmanLink();
    ProgmanLink(const ProgmanLink&) = delete;
    ProgmanLink& operator=(const ProgmanLink&) = delete;

    // Registers the DDE client. On failure shows kDdemlFailureMessage once
    // and goes on. Always returns 0.
    int Connect();

    // Sends `command` in a conversation of its own. 1 when the shell
    // accepted it, 0 otherwise (not registered, no server, refused, time-out).
    int Execute(const char* command);

    DdeInstance m_idInst = 0;

private:
    DdeClient& m_dde;
    MessagePort& m_messages;
};

}  // namespace lumbrix
