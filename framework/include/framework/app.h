#pragma once
// The application object and its command line: one CWinApp per program, run
// by the framework's WinMain.
#include "framework/doc_view.h"

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing = -1 };
    virtual ~CCommandLineInfo() = default;
    // Called once per argument, without its '/' or '-' when it is a flag.
    virtual void ParseParam(const char* param, BOOL bFlag, BOOL bLast);
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_exitCode; }
    // Message loop; without a main window it ends at once with code 0.
    virtual int Run();

    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    void CloseAllDocuments(BOOL bEndSession);
    void LoadStdProfileSettings(UINT maxRecentFiles);
    BOOL Enable3dControlsStatic() { return TRUE; }

    // Stock application commands of the accelerator table.
    void OnFileNew();
    void OnFileOpen();
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;
    UINT m_nMaxRecentFiles = 0;

private:
    CSingleDocTemplate* m_pDocTemplate = nullptr;
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
// The framework's entry: InitInstance, then Run (or ExitInstance when it failed).
int AfxWinMain(HINSTANCE instance);
// A message box captioned with the application's title and the warning icon.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpContext = 0);
