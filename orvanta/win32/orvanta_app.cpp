#include "orvanta_app.h"

#include "orvanta/core/command_line.h"
#include "main_frame.h"
#include "orvanta_doc.h"
#include "orvanta_view.h"

BOOL COrvantaApp::InitInstance() {
    orvanta::RunSettingsRecord& settings = m_records.settings;
    orvanta::PrepareRunSettings(settings, GetArguments());
    AddDocTemplate(new CSingleDocTemplate(orvanta::DocumentResourceId(settings), RUNTIME_CLASS(COrvantaDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(COrvantaView)));
    return OpenNewDocument();
}

int COrvantaApp::ExitInstance() {
    if (m_records.settings.bAutomatic) {
        // The document goes without destroying a window; then the view's
        // window and the frame's, each object deleting itself with its window.
        // (In manual mode the user's close has destroyed them already.)
        CloseAllDocuments(TRUE);
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
            if (CView* view = frame->GetActiveView(); view && view->m_hWnd) view->DestroyWindow();
            frame->DestroyWindow();
        }
    }
    // Whatever link is still held goes now; one whose device was missing went
    // where the driver search found it missing, and resetting none is nothing.
    m_records.scroll.pDriverLink.reset();
    return CWinApp::ExitInstance();
}
