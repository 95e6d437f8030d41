#pragma once
// The application object: parses the command line into the run's settings,
// makes the main window for the chosen mode, and releases what a run made.
#include "framework/app.h"

class COrvantaCommandLineInfo : public CCommandLineInfo {
public:
    // Never a document name or shell command: every argument is a setting.
    void ParseParam(const char* param, BOOL bFlag, BOOL bLast) override;
};

class COrvantaApp : public CWinApp {
public:
    COrvantaApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
};

extern COrvantaApp theApp;
