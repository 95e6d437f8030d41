#include "dde_client_win32.h"

#include <windows.h>

#include <ddeml.h>

namespace lumbrix::win32 {

namespace {

// The client's callback: a client-only registration offers nothing, so every
// transaction is answered with 0.
HDDEDATA CALLBACK AnswerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) noexcept {
    return nullptr;
}

HSZ ToHsz(lumbrix::DdeStringHandle handle) { return reinterpret_cast<HSZ>(handle); }
HCONV ToHconv(lumbrix::DdeConversation conversation) { return reinterpret_cast<HCONV>(conversation); }
}  // namespace

std::uint32_t Win32DdeClient::Initialize(lumbrix::DdeInstance& instance) {
    DWORD id = instance;
    const UINT result = ::DdeInitializeA(&id, &AnswerNothing, APPCMD_CLIENTONLY, 0);
    instance = id;
    return result;
}

lumbrix::DdeStringHandle Win32DdeClient::CreateStringHandle(lumbrix::DdeInstance instance,
                                                            const std::string& text) {
    return reinterpret_cast<lumbrix::DdeStringHandle>(
        ::DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI));
}

lumbrix::DdeConversation Win32DdeClient::Connect(lumbrix::DdeInstance instance,
                                                 lumbrix::DdeStringHandle service,
                                                 lumbrix::DdeStringHandle topic) {
    return reinterpret_cast<lumbrix::DdeConversation>(
        ::DdeConnect(instance, ToHsz(service), ToHsz(topic), nullptr));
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
