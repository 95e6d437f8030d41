#pragma once
// The document of the single-document structure; it holds no data, so a
// saved document is an empty file.
#include "framework/doc_view.h"

class COrvantaDoc : public CDocument {
    DECLARE_DYNCREATE(COrvantaDoc)
};
