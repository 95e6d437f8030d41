#pragma once
// Lumbrix: a set-up tool without a window of its own. Its whole job runs in
// InitInstance; with no main window the framework then ends the program at
// once with exit status 0.
#include "framework/app.h"
#include "framework/wnd.h"

#include <ddeml.h>
#include <memory>

#include "lumbrix_setup.h"
#include "progman_link.h"

// The configuration file's full path: the program's own path with ".dat".
extern char g_szConfigPath[lumbrix::kConfigPathSize];

// The owner of the DDE client registration. No window is ever created for it.
class CProgmanLink : public CWnd, public lumbrix::ProgmanLink {
public:
    CProgmanLink(lumbrix::DdeClient& dde, lumbrix::MessagePort& messages)
        : lumbrix::ProgmanLink(dde, messages) {}
    ~CProgmanLink() override = default;  // the link's base ends the registration

    // Given at registration; answers every transaction with 0.
    static HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                         HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2) noexcept;
};

class CLumbrixApp : public CWinApp, public lumbrix::LumbrixSetup {
public:
    CLumbrixApp() = default;  // no application name: the title is the executable's base name
    ~CLumbrixApp() override = default;

    BOOL InitInstance() override;

protected:
    std::unique_ptr<lumbrix::ProgmanLink> NewProgmanLink(lumbrix::DdeClient& dde,
                                                         lumbrix::MessagePort& messages) override;
};
