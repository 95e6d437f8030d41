#include "lumbrix_app.h"

#include "clock_win32.h"
#include "code_page_win32.h"
#include "dde_client_win32.h"
#include "message_port_win32.h"
#include "profile_reader_win32.h"
#include "registry_win32.h"
#include "window_finder_win32.h"

char g_szConfigPath[lumbrix::kConfigPathSize] = "";

namespace {
constexpr DWORD kModulePathSize = 1024;
}  // namespace

BOOL CLumbrixApp::InitInstance() {
    char modulePath[kModulePathSize] = "";
    ::GetModuleFileNameA(m_hInstance, modulePath, kModulePathSize);
    modulePath[kModulePathSize - 1] = '\0';  // XP leaves a cut path unterminated

    lumbrix::win32::Win32ProfileReader profile;
    lumbrix::win32::Win32Registry registry;
    lumbrix::win32::Win32DdeClient dde;
    lumbrix::win32::Win32MessagePort messages;
    lumbrix::win32::Win32WindowFinder windows;
    lumbrix::win32::Win32Clock clock;
    lumbrix::win32::Win32CodePage codePage;
    const lumbrix::SetupPorts ports{profile, registry, dde, messages, windows, clock, codePage};
    m_setup.RunStartup(ports, modulePath, g_szConfigPath);
    return TRUE;  // no main window: the framework ends the program with status 0
}
