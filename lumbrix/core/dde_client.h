#pragma once
// Port: the platform's DDE management library, client side, and the holders
// through which the core uses it. Every registration, string handle and
// conversation is owned by a holder that ends it exactly once.
// On Windows: DdeInitializeA, DdeCreateStringHandleA, DdeConnect,
// DdeClientTransaction, DdeDisconnect, DdeFreeStringHandle, DdeUninitialize.
#include <cstdint>
#include <string>

namespace lumbrix {

using DdeInstance = std::uint32_t;       // 0: not registered
using DdeStringHandle = std::uintptr_t;  // 0: none
using DdeConversation = std::uintptr_t;  // 0: none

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
    // Harmless for a handle of 0.
    virtual void FreeStringHandle(DdeInstance instance, DdeStringHandle handle) = 0;
    // Ends the registration; harmless for an instance of 0.
    virtual void Uninitialize(DdeInstance instance) = 0;
};

// Owns one client registration. It is ended when the holder goes, also when
// registering failed: the instance is then still 0, which the library takes
// harmlessly.
class ScopedDdeRegistration {
public:
    explicit ScopedDdeRegistration(DdeClient& dde) : m_dde(dde) {}
    ~ScopedDdeRegistration() { m_dde.Uninitialize(m_instance); }
    ScopedDdeRegistration(const ScopedDdeRegistration&) = delete;
    ScopedDdeRegistration& operator=(const ScopedDdeRegistration&) = delete;

    // Registers. 0 on success, otherwise the library's error code. Must be
    // called at most once.
    std::uint32_t Register() {
        m_instance = 0;
        return m_dde.Initialize(m_instance);
    }
    DdeInstance Get() const { return m_instance; }

private:
    DdeClient& m_dde;
    DdeInstance m_instance = 0;
};

// Owns one string handle, made at construction and freed when the holder
// goes, also when making it failed (a handle of 0).
class ScopedDdeString {
public:
    ScopedDdeString(DdeClient& dde, DdeInstance instance, const std::string& text)
        : m_dde(dde), m_instance(instance), m_handle(dde.CreateStringHandle(instance, text)) {}
    ~ScopedDdeString() { m_dde.FreeStringHandle(m_instance, m_handle); }
    ScopedDdeString(const ScopedDdeString&) = delete;
    ScopedDdeString& operator=(const ScopedDdeString&) = delete;

    DdeStringHandle Get() const { return m_handle; }

private:
    DdeClient& m_dde;
    DdeInstance m_instance;
    DdeStringHandle m_handle;
};

// Owns one conversation, opened at construction and disconnected when the
// holder goes; holds none when no server answered.
class ScopedDdeConversation {
public:
    ScopedDdeConversation(DdeClient& dde, DdeInstance instance, DdeStringHandle service,
                          DdeStringHandle topic)
        : m_dde(dde), m_conversation(dde.Connect(instance, service, topic)) {}
    ~ScopedDdeConversation() {
        if (m_conversation != 0) m_dde.Disconnect(m_conversation);
    }
    ScopedDdeConversation(const ScopedDdeConversation&) = delete;
    ScopedDdeConversation& operator=(const ScopedDdeConversation&) = delete;

    DdeConversation Get() const { return m_conversation; }

private:
    DdeClient& m_dde;
    DdeConversation m_conversation;
};

}  // namespace lumbrix
