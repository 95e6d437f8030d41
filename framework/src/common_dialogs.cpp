#include "common_dialogs.h"

#include <cstring>

namespace framework {
namespace {

constexpr char kLibrary[] = "\\comdlg32.dll";

// Loaded on the first call and kept: a dialog may leave the library's windows
// classes and threads behind, which must not outlive its code. The framework
// runs its dialogs on the user-interface thread only.
HMODULE g_module = nullptr;
bool g_tried = false;

// From the system folder by its full path, never from wherever the search
// order would find a file of that name first.
HMODULE LoadFromSystemFolder() {
    char path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(path, sizeof(path));
    if (length == 0 || length + sizeof(kLibrary) > sizeof(path)) return nullptr;
    std::memcpy(path + length, kLibrary, sizeof(kLibrary));
    return ::LoadLibraryA(path);
}

FARPROC Entry(const char* name) {
    if (!g_tried) {
        g_tried = true;
        g_module = LoadFromSystemFolder();
    }
    return g_module ? ::GetProcAddress(g_module, name) : nullptr;
}

template <typename Function>
Function* EntryAs(const char* name) {
    // The entry is the function of that name in the library's export table;
    // its type is the one the SDK declares for it.
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(Entry(name)));
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAMEA* ofn) {
    auto* entry = EntryAs<decltype(::GetOpenFileNameA)>("GetOpenFileNameA");
    return entry ? entry(ofn) : FALSE;
}

BOOL GetSaveFileName(OPENFILENAMEA* ofn) {
    auto* entry = EntryAs<decltype(::GetSaveFileNameA)>("GetSaveFileNameA");
    return entry ? entry(ofn) : FALSE;
}

BOOL PrintDlg(PRINTDLGA* pd) {
    auto* entry = EntryAs<decltype(::PrintDlgA)>("PrintDlgA");
    return entry ? entry(pd) : FALSE;
}

std::string AskFileName(HWND owner, FileDialog kind) {
    const bool save = kind == FileDialog::Save;
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof(path);
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL ok = save ? framework::GetSaveFileName(&ofn) : framework::GetOpenFileName(&ofn);
    return ok ? std::string(path) : std::string();
}

}  // namespace framework
