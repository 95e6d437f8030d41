#pragma once
// The application object: turns the command line into the run's settings,
// makes the main window for the chosen mode, and releases what a run made.
// It holds the run's records it was made with and hands them to the main
// frame (the frame's template belongs to it), which hands them on.
#include "framework/app.h"
#include "orvanta/core/run_records.h"

class COrvantaApp : public CWinApp {
public:
    explicit COrvantaApp(const orvanta::RunRecords& records) : CWinApp(nullptr), m_records(records) {}
    BOOL InitInstance() override;
    int ExitInstance() override;

    const orvanta::RunRecords& Records() const { return m_records; }

private:
    const orvanta::RunRecords m_records;
};

extern COrvantaApp theApp;
