#include "orvanta_app.h"

#include "command_line.h"
#include "main_frame.h"
#include "orvanta_doc.h"
#include "orvanta_view.h"
#include "run_settings.h"
#include "scroll_state.h"

BOOL COrvantaApp::InitInstance() {
    auto& settings = orvanta::RunSettings;
    orvanta::PrepareRunSettings(settings, GetArguments());
    AddDocTemplate(new CSingleDocTemplate(orvanta::DocumentResourceId(settings), RUNTIME_CLASS(COrvantaDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(COrvantaView)));
    return OpenNewDocument();
}

int COrvantaApp::ExitInstance() {
    auto& settings = orvanta::RunSettings;
    if (settings.bAutomatic) {
        // The document goes without destroying a window; then the view's
        // window and the frame's, each object deleting itself with its window.
        // (In manual mode the user's close has destroyed them already.)
        CloseAllDocuments(TRUE);
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
            if (CView* view = frame->GetActiveView(); view && view->m_hWnd) view->DestroyWindow();
            frame->DestroyWindow();
        }
    }
    if (!settings.bDriverMissing) orvanta::ScrollState.pDriverLink.reset();
    return CWinApp::ExitInstance();
}
