#pragma once
// In-memory stand-ins for the Program Manager link's ports and the window
// ports, behaving as the platform does:
//  - DDE: a failed registration leaves the instance 0; string handles and
//    connections need a registered instance; service and topic names compare
//    without regard to case (they are atoms), through common::EqualNoCase; a
//    connection needs a server on that service and topic; an execute
//    transaction reaches the server only through an open conversation; the
//    server sees the bytes as sent, terminator included.
//  - windows: titles compare as FindWindowA compares them, without regard to
//    case (common::EqualNoCase); a window shows up when the clock reaches its
//    appearance time (the shell opens the group's window a little after
//    CreateGroup); a posted WM_CLOSE is only recorded.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lumbrix/core/clock.h"
#include "lumbrix/core/dde_client.h"
#include "lumbrix/core/message_port.h"
#include "lumbrix/core/window_finder.h"

namespace lumbrix_test {

class FakeDde : public lumbrix::DdeClient {
public:
    // Knobs.
    std::uint32_t initializeError = 0;  // non-zero: registration fails (e.g. DMLERR_SYS_ERROR 0x400f)
    bool serverPresent = true;          // a server answers on PROGMAN|PROGMAN
    bool failStringHandles = false;
    // Decides whether the server accepts a command; accepts all by default.
    std::function<bool(const std::string&)> accepts = [](const std::string&) { return true; };
    // Called when the server receives a command (e.g. to let a window appear).
    std::function<void(const std::string&)> onCommand;

    // What happened.
    std::vector<std::string> calls;      // every port call, in order
    std::vector<std::string> received;   // commands the server received, in order
    std::vector<std::string> malformed;  // transactions whose length or terminator was wrong
    int maxOpenConversations = 0;
    std::set<lumbrix::DdeStringHandle> liveStringHandles;
    std::set<lumbrix::DdeConversation> liveConversations;
    bool registered = false;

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

private:
    static constexpr lumbrix::DdeInstance kInstance{0x1234};
    std::map<lumbrix::DdeStringHandle, std::string> m_strings;
    // The values the next string handle and conversation get.
    std::uintptr_t m_nextString = 0x100;
    std::uintptr_t m_nextConversation = 0x500;
};

class FakeMessages : public lumbrix::MessagePort {
public:
    std::vector<std::string> shown;
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

class FakeClock : public lumbrix::Clock {
public:
    std::uint64_t now = 1000000;
    std::uint64_t slept = 0;
    std::uint64_t NowMs() override { return now; }
    void SleepMs(std::uint32_t ms) override {
        now += ms;
        slept += ms;
    }
};

class FakeWindows : public lumbrix::WindowFinder {
public:
    explicit FakeWindows(FakeClock& clock) : m_clock(clock) {}

    // A top-level window titled `title` that exists from `appearsAtMs` on.
    lumbrix::WindowHandle AddWindow(const std::string& title, std::uint64_t appearsAtMs = 0);

    // Makes an added window show up at `appearsAtMs` instead.
    void ShowAt(lumbrix::WindowHandle window, std::uint64_t appearsAtMs) {
        for (Window& w : m_windows) {
            if (w.handle == window) w.appearsAt = appearsAtMs;
        }
    }

    std::vector<std::string> searches;          // titles looked for, in order
    std::vector<lumbrix::WindowHandle> closed;  // windows sent WM_CLOSE, in order

    lumbrix::WindowHandle FindTopLevel(const std::string& title) override;
    void PostClose(lumbrix::WindowHandle window) override { closed.push_back(window); }

private:
    struct Window {
        lumbrix::WindowHandle handle;
        std::string title;
        std::uint64_t appearsAt;
    };
    FakeClock& m_clock;
    std::vector<Window> m_windows;
    std::uintptr_t m_next = 0x10010;  // the next added window's value
};

}  // namespace lumbrix_test
