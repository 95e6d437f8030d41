// app_entry_probe.exe: the framework's entry as the error boundary it is. An
// application object over the real framework (AfxWinMain, CWinApp) fails in
// the way its argument names and prints, one line each, what the framework
// did about it:
//
//   app_entry_probe none          InitInstance returns TRUE with no window
//   app_entry_probe init          InitInstance throws before any window
//   app_entry_probe init-window   InitInstance makes the main window, then throws
//   app_entry_probe exit          ExitInstance throws (after a run with no window)
//
// Lines: "window destroyed" when the main window goes, "exit instance" each
// time ExitInstance is called. The exit status is the framework's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/app.h"

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A bare top-level window bound to its object, standing for a main frame.
class ProbeWindow : public CWnd {
public:
    BOOL Create() {
        CREATESTRUCTA cs{};
        cs.style = WS_OVERLAPPEDWINDOW;
        cs.cx = 200;
        cs.cy = 100;
        cs.lpszName = "app_entry_probe";
        return CreateBound("AppEntryProbe", nullptr, nullptr, nullptr, cs);
    }

protected:
    void OnNcDestroy() override {
        CWnd::OnNcDestroy();
        Say("window destroyed");
    }
};

class ProbeApp : public CWinApp {
public:
    ProbeApp() : CWinApp("app_entry_probe") {}

    BOOL InitInstance() override {
        const std::string mode = GetArguments().empty() ? "" : GetArguments().front();
        m_mode = mode;
        if (mode == "init") throw std::runtime_error("InitInstance failed");
        if (mode == "init-window") {
            if (!m_window.Create()) Say("no window");
            m_pMainWnd = &m_window;
            throw std::runtime_error("InitInstance failed after its window");
        }
        return TRUE;
    }

    int ExitInstance() override {
        Say("exit instance");
        if (m_mode == "exit") throw std::runtime_error("ExitInstance failed");
        return CWinApp::ExitInstance();
    }

private:
    std::string m_mode;
    ProbeWindow m_window;
};

ProbeApp theApp;

}  // namespace
