#pragma once
// The common dialogs (file open and save, print) for the framework's stock
// commands. comdlg32.dll, which holds them, brings shell32, comctl32, shlwapi
// and ole32 along: imported, every run would pay for them at start-up, while
// these dialogs come up only when a user asks for one. So the library is
// loaded the first time a dialog is asked for, from the system folder, and
// kept for the rest of the run. Each call answers as the dialog would when the
// user cancels (FALSE) if the library or its entry cannot be had.
#include <windows.h>
#include <commdlg.h>

#include <string>

namespace framework {

BOOL GetOpenFileName(OPENFILENAMEA* ofn);
BOOL GetSaveFileName(OPENFILENAMEA* ofn);
BOOL PrintDlg(PRINTDLGA* pd);

// The stock file dialog, any file type: the path the user chose, empty when
// the user cancels. A save asks before overwriting; an open takes existing
// files only.
enum class FileDialog { Open, Save };
std::string AskFileName(HWND owner, FileDialog kind);

}  // namespace framework
