#pragma once
// Lumbrix: a set-up tool without a window of its own. Its whole job runs in
// InitInstance; with no main window the framework then ends the program at
// once with exit status 0.
#include "framework/app.h"

#include "lumbrix/core/lumbrix_setup.h"

// The configuration file's full path: the program's own path with ".dat".
extern char g_szConfigPath[lumbrix::kConfigPathSize];

class CLumbrixApp : public CWinApp {
public:
    CLumbrixApp() = default;  // no application name: the title is the executable's base name

    BOOL InitInstance() override;

private:
    lumbrix::LumbrixSetup m_setup;  // the group read from the file, and the job over the ports
};
