#include "orvanta_app.h"

#include "command_line.h"
#include "main_frame.h"
#include "orvanta_doc.h"
#include "orvanta_view.h"
#include "run_settings.h"
#include "scroll_state.h"

void COrvantaCommandLineInfo::ParseParam(const char* param, BOOL bFlag, BOOL) {
    orvanta::ParseParam(orvanta::RunSettings, param, bFlag != FALSE);
}

BOOL COrvantaApp::InitInstance() {
    auto& settings = orvanta::RunSettings;
    Enable3dControlsStatic();
    LoadStdProfileSettings(4);

    orvanta::ClearResultPaths(settings);
    COrvantaCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    orvanta::ApplyDefaultSink(settings);

    AddDocTemplate(new CSingleDocTemplate(static_cast<UINT>(orvanta::DocumentResourceId(settings)),
                                          RUNTIME_CLASS(COrvantaDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(COrvantaView)));
    orvanta::ApplyCountDefaults(settings);

    cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    return ProcessShellCommand(cmdInfo);
}

int COrvantaApp::ExitInstance() {
    auto& settings = orvanta::RunSettings;
    auto& state = orvanta::ScrollState;
    if (settings.bAutomatic) {
        // The document goes without destroying a window; then the view's
        // window and the frame's, each object deleting itself with its window.
        CloseAllDocuments(TRUE);
        if (auto* view = static_cast<COrvantaView*>(state.pView); view && view->m_hWnd) view->DestroyWindow();
        state.pView = nullptr;
        if (g_pMainFrame && g_pMainFrame->m_hWnd) g_pMainFrame->DestroyWindow();
        g_pMainFrame = nullptr;
    } else {
        delete g_pTextPane;
        g_pTextPane = nullptr;
    }
    if (!settings.bDriverMissing) state.pDriverLink.reset();
    return CWinApp::ExitInstance();
}
