#pragma once
// Single-document structure: document, view, frame and the template that
// makes all three for the application.
#include "framework/file.h"
#include "framework/framework_ids.h"
#include "framework/runtime_class.h"
#include "framework/wnd.h"

class CDocument;
class CView;

class CArchive {
public:
    CArchive(CFile& file, bool storing) : m_file(file), m_storing(storing) {}
    bool IsStoring() const { return m_storing; }
    CFile& GetFile() const { return m_file; }

private:
    CFile& m_file;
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
    CFrameWnd* GetParentFrame() const { return m_pFrame; }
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
    // The frame forgets the view, and the view object goes with its window.
    void PostNcDestroy() override;

public:
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

private:
    CFrameWnd* m_pFrame = nullptr;
};

class CSingleDocTemplate;

// The application as a document template and its frame see it: it gets the
// commands that neither view, document nor frame handled, lends its title
// to a frame whose resources name none, and keeps track of the main window.
class CFrameOwner {
public:
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) = 0;
    virtual const char* GetAppTitle() const = 0;
    // The template made its frame, about to be shown: the main window now.
    virtual void OnFrameCreated(CFrameWnd* frame) = 0;
    // A frame's window is gone; when it was the main window the program ends.
    virtual void OnFrameDestroyed(CFrameWnd* frame) = 0;

protected:
    ~CFrameOwner() = default;
};

class CFrameWnd : public CWnd {
public:
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    // Creates the window with the menu, accelerators, icon and title of the
    // resource set; PreCreateWindow may change any of them before.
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

private:
    friend class CView;
    HACCEL m_hAccel = nullptr;
};

class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass)
        : m_nIDResource(resourceId), m_docClass(docClass), m_frameClass(frameClass), m_viewClass(viewClass) {}
    // The application that the template's frames report to; set when the
    // template is added to it.
    void SetOwner(CFrameOwner* owner) { m_pOwner = owner; }
    CFrameOwner* GetOwner() const { return m_pOwner; }
    // Makes the document, the frame (which makes the view) and shows the frame.
    BOOL OpenDocumentFile();
    // With bEndSession TRUE the views are detached and the document deleted
    // without destroying any window.
    void CloseAllDocuments(BOOL bEndSession);
    CView* CreateView(CFrameWnd* frame, CDocument* doc) const;
    UINT m_nIDResource;
    CDocument* m_pDocument = nullptr;

private:
    CFrameOwner* m_pOwner = nullptr;
    const CRuntimeClass* m_docClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
};
