// The framework's own resource ids: the stock commands of the accelerator
// table, the view's child id and the application's title string. Plain
// macros, so that the resource compiler and C++ read the same header.
#pragma once

// Stock commands.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_SAVE 0xE103
#define ID_FILE_PRINT 0xE107
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_UNDO 0xE12B
#define ID_NEXT_PANE 0xE150
#define ID_PREV_PANE 0xE151

// Child id of a frame's view.
#define AFX_IDW_PANE_FIRST 0xE900

// The application's title, used when the program names none itself.
#define AFX_IDS_APP_TITLE 0xE000
