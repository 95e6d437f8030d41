#include "lumbrix_app.h"

#include <string>

#include "dde_client_win32.h"
#include "profile_reader_win32.h"
#include "registry_win32.h"
#include "shell_window_win32.h"

char g_szConfigPath[lumbrix::kConfigPathSize] = "";

namespace {

// The program's one message, shown by the framework.
class AfxMessagePort : public lumbrix::MessagePort {
public:
    void ShowMessage(const std::string& text) override { AfxMessageBox(text.c_str(), MB_OK, 0); }
};

constexpr DWORD kModulePathSize = 1024;

}  // namespace

HDDEDATA CALLBACK CProgmanLink::DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR,
                                            ULONG_PTR) noexcept {
    return nullptr;
}

std::unique_ptr<lumbrix::ProgmanLink> CLumbrixApp::NewProgmanLink(lumbrix::DdeClient& dde,
                                                                  lumbrix::MessagePort& messages) {
    return std::make_unique<CProgmanLink>(dde, messages);
}

BOOL CLumbrixApp::InitInstance() {
    Enable3dControlsStatic();

    char modulePath[kModulePathSize] = "";
    ::GetModuleFileNameA(m_hInstance, modulePath, kModulePathSize);
    modulePath[kModulePathSize - 1] = '\0';  // XP leaves a cut path unterminated

    lumbrix::win32::Win32ProfileReader profile;
    lumbrix::win32::Win32Registry registry;
    lumbrix::win32::Win32DdeClient dde(&CProgmanLink::DdeCallback);
    AfxMessagePort messages;
    lumbrix::win32::Win32WindowFinder windows;
    lumbrix::win32::Win32Clock clock;
    lumbrix::win32::Win32AnsiCodePage codePage;
    const lumbrix::SetupPorts ports{profile, registry, dde, messages, windows, clock, codePage};
    RunStartup(ports, modulePath, g_szConfigPath);
    return TRUE;  // no main window: the framework ends the program with status 0
}
