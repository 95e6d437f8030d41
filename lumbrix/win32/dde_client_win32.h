#pragma once
// The DDE client port over the platform's DDE management library.
#include "lumbrix/core/dde_client.h"

namespace lumbrix::win32 {

class Win32DdeClient : public lumbrix::DdeClient {
public:
    std::uint32_t Initialize(lumbrix::DdeInstance& instance) override;
    lumbrix::DdeStringHandle CreateStringHandle(lumbrix::DdeInstance instance,
                                                const std::string& text) override;
    lumbrix::DdeConversation Connect(lumbrix::DdeInstance instance, lumbrix::DdeStringHandle service,
                                     lumbrix::DdeStringHandle topic) override;
    bool Execute(lumbrix::DdeConversation conversation, const char* data, std::uint32_t length,
                 std::uint32_t timeoutMs) override;
    void Disconnect(lumbrix::DdeConversation conversation) override;
    void FreeStringHandle(lumbrix::DdeInstance instance, lumbrix::DdeStringHandle handle) override;
    void Uninitialize(lumbrix::DdeInstance instance) override;
};

}  // namespace lumbrix::win32
