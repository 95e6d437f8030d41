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

// The one place where the core's string handles and conversations become the
// library's HSZ and HCONV, and back.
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
static_assert(sizeof(lumbrix::DdeStringHandle) == sizeof(HSZ), "a DdeStringHandle holds an HSZ");
static_assert(sizeof(lumbrix::DdeConversation) == sizeof(HCONV), "a DdeConversation holds an HCONV");
}  // namespace

std::uint32_t Win32DdeClient::Initialize(lumbrix::DdeInstance& instance) {
    DWORD id = instance;
    const UINT result = ::DdeInitializeA(&id, &AnswerNothing, APPCMD_CLIENTONLY, 0);
    instance = id;
    return result;
}

lumbrix::DdeStringHandle Win32DdeClient::CreateStringHandle(lumbrix::DdeInstance instance,
                                                            const std::string& text) {
    return FromHsz(::DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI));
}

lumbrix::DdeConversation Win32DdeClient::Connect(lumbrix::DdeInstance instance,
                                                 lumbrix::DdeStringHandle service,
                                                 lumbrix::DdeStringHandle topic) {
    return FromHconv(::DdeConnect(instance, ToHsz(service), ToHsz(topic), nullptr));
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
    ::DdeFreeStringHandle(instance, ToHsz(handle));
}

void Win32DdeClient::Uninitialize(lumbrix::DdeInstance instance) { ::DdeUninitialize(instance); }

}  // namespace lumbrix::win32
