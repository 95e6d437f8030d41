#include "progman_fakes.h"

#include <cstring>

#include "common/case_fold.h"

namespace lumbrix_test {

std::uint32_t FakeDde::Initialize(lumbrix::DdeInstance& instance) {
    calls.push_back("Initialize");
    if (initializeError != 0) return initializeError;  // instance left as it was
    instance = kInstance;
    registered = true;
    return 0;
}

lumbrix::DdeStringHandle FakeDde::CreateStringHandle(lumbrix::DdeInstance instance, const std::string& text) {
    calls.push_back("CreateStringHandle " + text);
    if (!registered || instance != kInstance || failStringHandles) return lumbrix::kNoStringHandle;
    const auto handle = static_cast<lumbrix::DdeStringHandle>(m_nextString++);
    m_strings[handle] = text;
    liveStringHandles.insert(handle);
    return handle;
}

lumbrix::DdeConversation FakeDde::Connect(lumbrix::DdeInstance instance, lumbrix::DdeStringHandle service,
                                          lumbrix::DdeStringHandle topic) {
    calls.push_back("Connect");
    if (!registered || instance != kInstance || !serverPresent) return lumbrix::kNoConversation;
    // No string handle (a handle of 0) is a wildcard: any server would answer. Recorded so tests can refuse it.
    if (service == lumbrix::kNoStringHandle || topic == lumbrix::kNoStringHandle) {
        calls.push_back("Connect with wildcard");
        return lumbrix::kNoConversation;
    }
    if (!common::EqualNoCase(m_strings[service], "PROGMAN") ||
        !common::EqualNoCase(m_strings[topic], "PROGMAN"))
        return lumbrix::kNoConversation;
    const auto conversation = static_cast<lumbrix::DdeConversation>(m_nextConversation++);
    liveConversations.insert(conversation);
    if (static_cast<int>(liveConversations.size()) > maxOpenConversations)
        maxOpenConversations = static_cast<int>(liveConversations.size());
    return conversation;
}

bool FakeDde::Execute(lumbrix::DdeConversation conversation, const char* data, std::uint32_t length,
                      std::uint32_t timeoutMs) {
    calls.push_back("Execute " + std::to_string(timeoutMs));
    if (liveConversations.count(conversation) == 0) return false;
    if (length == 0 || data[length - 1] != '\0' || std::strlen(data) + 1 != length) {
        malformed.emplace_back(data, length);
        return false;
    }
    const std::string command(data);
    received.push_back(command);
    if (onCommand) onCommand(command);
    return accepts(command);
}

void FakeDde::Disconnect(lumbrix::DdeConversation conversation) {
    calls.push_back("Disconnect");
    liveConversations.erase(conversation);
}

void FakeDde::FreeStringHandle(lumbrix::DdeInstance, lumbrix::DdeStringHandle handle) {
    calls.push_back("FreeStringHandle");
    liveStringHandles.erase(handle);
}

void FakeDde::Uninitialize(lumbrix::DdeInstance instance) {
    calls.push_back("Uninitialize " + std::to_string(static_cast<std::uint32_t>(instance)));
    if (instance == kInstance) registered = false;
}

lumbrix::WindowHandle FakeWindows::AddWindow(const std::string& title, std::uint64_t appearsAtMs) {
    const auto window = static_cast<lumbrix::WindowHandle>(m_next++);
    m_windows.push_back({window, title, appearsAtMs});
    return window;
}

lumbrix::WindowHandle FakeWindows::FindTopLevel(const std::string& title) {
    searches.push_back(title);
    for (const Window& window : m_windows) {
        if (common::EqualNoCase(window.title, title) && m_clock.now >= window.appearsAt) return window.handle;
    }
    return lumbrix::kNoWindow;
}

}  // namespace lumbrix_test
