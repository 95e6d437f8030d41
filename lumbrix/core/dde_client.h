#pragma once
// Port: the platform's DDE management library, client side, and the holders
// through which the core uses it. Every registration, string handle and
// conversation is owned by a holder that ends it exactly once.
// On Windows: DdeInitializeA, DdeCreateStringHandleA, DdeConnect,
// DdeClientTransaction, DdeDisconnect, DdeFreeStringHandle, DdeUninitialize.
#include <cstdint>
#include <string>

#include "common/unique_handle.h"

namespace lumbrix {

// The registration, a string handle and a conversation are each a type of
// their own, so that neither a number nor another kind passes for one.
// An instance is the library's 32-bit id, not a pointer.
enum class DdeInstance : std::uint32_t {};
inline constexpr DdeInstance kNoDdeInstance{};  // not registered
enum class DdeStringHandle : std::uintptr_t {};
inline constexpr DdeStringHandle kNoStringHandle{};
enum class DdeConversation : std::uintptr_t {};
inline constexpr DdeConversation kNoConversation{};

class DdeClient {
public:
    virtual ~DdeClient() = default;

    // Registers a client-only instance (APPCMD_CLIENTONLY) whose callback
    // answers every transaction with 0. Returns 0 on success with `instance`
    // filled, otherwise the library's error code.
    virtual std::uint32_t Initialize(DdeInstance& instance) = 0;

    // A string handle for `text` in the Windows ANSI code page (CP_WINANSI);
    // kNoStringHandle on failure, e.g. under an instance that is not registered.
    virtual DdeStringHandle CreateStringHandle(DdeInstance instance, const std::string& text) = 0;

    // Opens a conversation with the server of `service` on `topic`, default
    // conversation context; kNoConversation when no server answers.
    virtual DdeConversation Connect(DdeInstance instance, DdeStringHandle service, DdeStringHandle topic) = 0;

    // A synchronous execute transaction: `length` bytes of `data` (the
    // command text with its terminating zero), no item, format CF_TEXT,
    // time-out `timeoutMs`. True when the server accepted the command.
    virtual bool Execute(DdeConversation conversation, const char* data, std::uint32_t length,
                         std::uint32_t timeoutMs) = 0;

    virtual void Disconnect(DdeConversation conversation) = 0;
    // Harmless for kNoStringHandle.
    virtual void FreeStringHandle(DdeInstance instance, DdeStringHandle handle) = 0;
    // Ends the registration; harmless for kNoDdeInstance.
    virtual void Uninitialize(DdeInstance instance) = 0;
};

// The holders of what the library hands out: each ends its value exactly
// once, when the holder goes.
struct DdeUninitializer {
    DdeClient* dde = nullptr;
    void operator()(DdeInstance instance) const { dde->Uninitialize(instance); }
};
struct DdeStringFreer {
    DdeClient* dde = nullptr;
    DdeInstance instance = kNoDdeInstance;
    void operator()(DdeStringHandle handle) const { dde->FreeStringHandle(instance, handle); }
};
struct DdeDisconnector {
    DdeClient* dde = nullptr;
    void operator()(DdeConversation conversation) const { dde->Disconnect(conversation); }
};
using DdeRegistration = common::UniqueHandle<DdeInstance, DdeUninitializer>;
using DdeString = common::UniqueHandle<DdeStringHandle, DdeStringFreer>;
using DdeConversationHolder = common::UniqueHandle<DdeConversation, DdeDisconnector>;

// Registers a client. The registration is held also when registering failed
// (`error` not 0): the instance is then still kNoDdeInstance, which the
// library ends harmlessly.
inline DdeRegistration RegisterDdeClient(DdeClient& dde, std::uint32_t& error) {
    DdeInstance instance = kNoDdeInstance;
    error = dde.Initialize(instance);
    return DdeRegistration(instance, DdeUninitializer{&dde});
}

// A string handle for `text`, freed when the holder goes, also when making
// it failed (kNoStringHandle).
inline DdeString MakeDdeString(DdeClient& dde, DdeInstance instance, const std::string& text) {
    return DdeString(dde.CreateStringHandle(instance, text), DdeStringFreer{&dde, instance});
}

// A conversation, disconnected when the holder goes; holds none (Get() is
// kNoConversation) when no server answered.
inline DdeConversationHolder ConnectDde(DdeClient& dde, DdeInstance instance, DdeStringHandle service,
                                        DdeStringHandle topic) {
    const DdeConversation conversation = dde.Connect(instance, service, topic);
    if (conversation == kNoConversation) return DdeConversationHolder();
    return DdeConversationHolder(conversation, DdeDisconnector{&dde});
}

}  // namespace lumbrix
