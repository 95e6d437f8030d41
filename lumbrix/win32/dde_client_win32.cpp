#include "dde_client_win32.h"

#include <windows.h>

#include <ddeml.h>

#include <cstdint>

namespace lumbrix::win32 {

namespace {

// The client's callback: a client-only registration offers nothing, so every
// transaction is answered with 0.
HDDEDATA CALLBACK AnswerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) noexcept {
    return nullptr;
}

// The one place where the core's instance, string handles and conversations
// become the library's instance id, HSZ and HCONV, and back.
DWORD ToIdInst(lumbrix::DdeInstance instance) { return static_cast<DWORD>(instance); }
lumbrix::DdeInstance FromIdInst(DWORD id) { return static_cast<lumbrix::DdeInstance>(id); }
HSZ ToHsz(lumbrix::DdeStringHandle handle) {
    return reinterpret_cast<HSZ>(static_cast<std::uintptr_t>(handle));
}
lumbrix::DdeStringHandle FromHsz(HSZ handle) {
    return static_cast<lumbrix::DdeStringHandle>(reinterpret_cast<std::uintptr_t>(handle));
}
HCONV ToHconv(lumbrix::DdeConversation conversation) {
    return reinterpret_cast<HCONV>(static_cast<std::uintptr_t>(conversation));
}
lumbrix::DdeConversation FromHconv(HCONV conversation) {
    return static_cast<lumbrix::DdeConversation>(reinterpret_cast<std::uintptr_t>(conversation));
}
static_assert(sizeof(lumbrix::DdeInstance) == sizeof(DWORD), "a DdeInstance holds an instance id");
static_assert(sizeof(lumbrix::DdeStringHandle) == sizeof(HSZ), "a DdeStringHandle holds an HSZ");
static_assert(sizeof(lumbrix::DdeConversation) == sizeof(HCONV), "a DdeConversation holds an HCONV");
}  // namespace

std::uint32_t Win32DdeClient::Initialize(lumbrix::DdeInstance& instance) {
    DWORD id = ToIdInst(instance);
    const UINT result = ::DdeInitializeA(&id, &AnswerNothing, APPCMD_CLIENTONLY, 0);
    instance = FromIdInst(id);
    return result;
}

lumbrix::DdeStringHandle Win32DdeClient::CreateStringHandle(lumbrix::DdeInstance instance,
                                                            const std::string& text) {
    return FromHsz(::DdeCreateStringHandleA(ToIdInst(instance), text.c_str(), CP_WINANSI));
}

lumbrix::DdeConversation Win32DdeClient::Connect(lumbrix::DdeInstance instance,
                                                 lumbrix::DdeStringHandle service,
                                                 lumbrix::DdeStringHandle topic) {
    return FromHconv(::DdeConnect(ToIdInst(instance), ToHsz(service), ToHsz(topic), nullptr));
}

bool Win32DdeClient::Execute(lumbrix::DdeConversation conversation, const char* data, std::uint32_t length,
                             std::uint32_t timeoutMs) {
    DWORD result = 0;
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(data));
    return ::DdeClientTransaction(bytes, length, ToHconv(conversation), nullptr, CF_TEXT, XTYP_EXECUTE,
                                  timeoutMs, &result) != nullptr;
}

void Win32DdeClient::Disconnect(lumbrix::DdeConversation conversation) {
    ::DdeDisconnect(ToHconv(conversation));
}

void Win32DdeClient::FreeStringHandle(lumbrix::DdeInstance instance, lumbrix::DdeStringHandle handle) {
    ::DdeFreeStringHandle(ToIdInst(instance), ToHsz(handle));
}

void Win32DdeClient::Uninitialize(lumbrix::DdeInstance instance) { ::DdeUninitialize(ToIdInst(instance)); }

}  // namespace lumbrix::win32
