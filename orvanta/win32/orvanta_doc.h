#pragma once
// The document of the single-document structure; it holds no data.
#include "framework/doc_view.h"

class COrvantaDoc : public CDocument {
    DECLARE_DYNCREATE(COrvantaDoc)
public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
    // Nothing is stored or loaded: a saved document is an empty file.
    void Serialize(CArchive&) override {}
};
