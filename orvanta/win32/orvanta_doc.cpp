#include "orvanta_doc.h"

IMPLEMENT_DYNCREATE(COrvantaDoc)
