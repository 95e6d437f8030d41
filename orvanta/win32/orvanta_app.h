#pragma once
// The application object: turns the command line into the run's settings,
// makes the main window for the chosen mode, and releases what a run made.
#include "framework/app.h"

class COrvantaApp : public CWinApp {
public:
    COrvantaApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
};

extern COrvantaApp theApp;
