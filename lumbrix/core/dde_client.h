#pragma once
// Ports of the Program Manager link: the platform's DDE management library
// (client side) and the one message the set-up tool can show.
#include <cstdint>
#include <string>

namespace lumbrix {

using DdeInstance = std::uint32_t;       // 0: not registered
using DdeStringHandle = std::uintptr_t;  // 0: none
using DdeConversation = std::uintptr_t;  // 0: none

// On Windows: DdeInitializeA, DdeCreateStringHandleA, DdeConnect,
// DdeClientTransaction, DdeDisconnect, DdeFreeStringHandle, DdeUninitialize.
class DdeClient {
public:
    virtual ~DdeClient() = default;

    // Registers a client-only instance (APPCMD_CLIENTONLY) whose callback
    // answers every transaction with 0. Returns 0 on success with `instance`
    // filled, otherwise the library's error code.
    virtual std::uint32_t Initialize(DdeInstance& instance) = 0;

    // A string handle for `text` in the Windows ANSI code page (CP_WINANSI);
    // 0 on failure, e.g. under an instance that is not registered.
    virtual DdeStringHandle CreateStringHandle(DdeInstance instance, const std::string& text) = 0;

    // Opens a conversation with the server of `service` on `topic`, default
    // conversation context; 0 when no server answers.
    virtual DdeConversation Connect(DdeInstance instance, DdeStringHandle service, DdeStringHandle topic) = 0;

    // A synchronous execute transaction: `length` bytes of `data` (the
    // command text with its terminating zero), no item, format CF_TEXT,
    // time-out `timeoutMs`. True when the server accepted the command.
    virtual bool Execute(DdeConversation conversation, const char* data, std::uint32_t length,
                         std::uint32_t timeoutMs) = 0;

    virtual void Disconnect(DdeConversation conversation) = 0;
    virtual void FreeStringHandle(DdeInstance instance, DdeStringHandle handle) = 0;
    // Ends the registration; harmless for an instance of 0.
    virtual void Uninitialize(DdeInstance instance) = 0;
};

// Shows a message to the user modally, with an OK button, and returns when
// it is closed. On Windows: the framework's AfxMessageBox(text, MB_OK, 0).
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace lumbrix
