#pragma once
// Single-document structure: document, view, frame and the template that
// makes all three for the application.
#include "framework/wnd.h"
#include "framework/runtime_class.h"

class CDocument;
class CView;

// Framework command ids (the stock set of the accelerator table).
enum : UINT {
    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_PRINT = 0xE107,
    ID_EDIT_COPY = 0xE122,
    ID_EDIT_CUT = 0xE123,
    ID_EDIT_PASTE = 0xE125,
    ID_EDIT_UNDO = 0xE12B,
    ID_NEXT_PANE = 0xE150,
    ID_PREV_PANE = 0xE151,
    AFX_IDW_PANE_FIRST = 0xE900,
};

class CArchive {
public:
    CArchive(HANDLE file, bool storing) : m_file(file), m_storing(storing) {}
    bool IsStoring() const { return m_storing; }
    HANDLE m_file;

private:
    bool m_storing;
};

class CDocument {
public:
    virtual ~CDocument() = default;
    virtual BOOL OnNewDocument() { return TRUE; }
    virtual void Serialize(CArchive&) {}
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);
    // Stock save: asks for a file name and serializes the document into it.
    void OnFileSave();
    CView* m_pView = nullptr;
};

class CFrameWnd;

class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_pDocument; }
    CDocument* m_pDocument = nullptr;

    virtual BOOL PreCreateWindow(CREATESTRUCTA&) { return TRUE; }
    BOOL Create(CFrameWnd* frame, CDocument* doc);

protected:
    virtual void OnDraw(HDC) = 0;
    virtual BOOL OnPreparePrinting();
    virtual void OnBeginPrinting(HDC) {}
    virtual void OnEndPrinting(HDC) {}
    // Stock print: the print dialog, then one page drawn by OnPrint.
    void OnFilePrint();
    // Prints what the view draws.
    virtual void OnPrint(HDC dc) { OnDraw(dc); }
    HDC m_hPrinterDC = nullptr;

    void OnPaint() override;
    void PostNcDestroy() override { delete this; }

public:
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
};

class CSingleDocTemplate;

class CFrameWnd : public CWnd {
public:
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    // Creates the window with the menu, accelerators, icon and title of the resource set.
    BOOL LoadFrame(UINT resourceId, CSingleDocTemplate* docTemplate, CDocument* doc);
    BOOL TranslateAccelerator(MSG& msg);
    CView* GetActiveView() const { return m_pView; }

protected:
    int OnCreate(LPCREATESTRUCTA cs) override;
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    void OnNcDestroy() override;
    void PostNcDestroy() override { delete this; }
    void RecalcLayout();

    CView* m_pView = nullptr;
    CDocument* m_pDocument = nullptr;
    CSingleDocTemplate* m_pTemplate = nullptr;
    HACCEL m_hAccel = nullptr;
};

class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass)
        : m_nIDResource(resourceId), m_docClass(docClass), m_frameClass(frameClass), m_viewClass(viewClass) {}
    // Makes the document, the frame (which makes the view) and shows the frame.
    BOOL OpenDocumentFile();
    // With bEndSession TRUE the views are detached and the document deleted
    // without destroying any window.
    void CloseAllDocuments(BOOL bEndSession);
    CView* CreateView(CFrameWnd* frame, CDocument* doc) const;
    UINT m_nIDResource;
    CDocument* m_pDocument = nullptr;

private:
    const CRuntimeClass* m_docClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
};
