#pragma once
// The application object: one CWinApp per program, run by the framework's
// WinMain.
#include <string>
#include <vector>

#include "framework/doc_view.h"

// The exit status of a program whose application object threw out of
// InitInstance, Run or ExitInstance.
constexpr int kExitUnexpectedFailure = 1;

class CWinApp : public CFrameOwner {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_exitCode; }
    // Message loop; without a main window it ends at once with code 0.
    virtual int Run();

    // The program's arguments after its own name, as the C runtime split them.
    std::vector<std::string> GetArguments() const;
    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    // Makes the template's document, frame and view; the frame becomes the main window.
    BOOL OpenNewDocument();
    void CloseAllDocuments(BOOL bEndSession);

    // Stock application commands of the accelerator table.
    void OnFileNew();
    void OnFileOpen();
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    // What the document template's frames report.
    const char* GetAppTitle() const override { return m_pszAppName; }
    void OnFrameCreated(CFrameWnd* frame) override;
    void OnFrameDestroyed(CFrameWnd* frame) override;

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;

private:
    friend int AfxWinMain(HINSTANCE instance) noexcept;
    // The end after a throw out of InitInstance, Run or ExitInstance.
    int EndAfterFailure() noexcept;

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    int m_exitCode = 0;
    bool m_bExitInstanceCalled = false;  // ExitInstance is called once, whatever happens
};

CWinApp* AfxGetApp();
// The framework's entry: InitInstance, then Run (or ExitInstance when it
// failed). Whatever the application object throws ends the program with
// kExitUnexpectedFailure: after a throw from InitInstance, the main window
// is destroyed and ExitInstance runs, as when it returns FALSE.
int AfxWinMain(HINSTANCE instance) noexcept;
// A message box captioned with the application's title and the warning icon.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpContext = 0);
