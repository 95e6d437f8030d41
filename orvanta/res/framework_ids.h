// The framework's command and string ids as macros, for the resource script
// only. C++ code takes the commands from framework/doc_view.h, where they are
// an enum; the values here must stay the same as there.
#pragma once

#ifdef RC_INVOKED

// Stock commands of the accelerator table.
#define ID_FILE_NEW 0xE100    // 57600
#define ID_FILE_OPEN 0xE101   // 57601
#define ID_FILE_SAVE 0xE103   // 57603
#define ID_FILE_PRINT 0xE107  // 57607
#define ID_EDIT_COPY 0xE122   // 57634
#define ID_EDIT_CUT 0xE123    // 57635
#define ID_EDIT_PASTE 0xE125  // 57637
#define ID_EDIT_UNDO 0xE12B   // 57643
#define ID_NEXT_PANE 0xE150   // 57680
#define ID_PREV_PANE 0xE151   // 57681

// Strings the framework owns.
#define AFX_IDS_APP_TITLE 0xE000    // 57344, the application's title
#define AFX_IDS_IDLEMESSAGE 0xE001  // 57345, the idle status text

#endif  // RC_INVOKED
