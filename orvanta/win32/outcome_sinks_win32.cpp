#include "outcome_sinks_win32.h"

#include <windows.h>

#include "framework/file.h"
#include "result_dlg.h"

namespace {
HKEY PredefinedKey(orvanta::RegistryRoot root) {
    switch (root) {
        case orvanta::RegistryRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case orvanta::RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case orvanta::RegistryRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case orvanta::RegistryRoot::Users:
            return HKEY_USERS;
    }
    return nullptr;
}

HKEY ToKey(orvanta::RegistryKeyHandle handle) { return reinterpret_cast<HKEY>(handle); }
CFile* ToFile(orvanta::ResultFileHandle handle) { return reinterpret_cast<CFile*>(handle); }
}  // namespace

void Win32OutcomeSinks::ShowResultDialog(const orvanta::ResultDialogTexts& texts) {
    CResultDlg dialog(texts);
    dialog.DoModal();
}

std::optional<orvanta::RegistryKeyHandle> Win32OutcomeSinks::CreateKey(orvanta::RegistryRoot root,
                                                                       const std::string& subkey) {
    HKEY key = nullptr;
    if (::RegCreateKeyA(PredefinedKey(root), subkey.c_str(), &key) != ERROR_SUCCESS) return std::nullopt;
    return reinterpret_cast<orvanta::RegistryKeyHandle>(key);
}

void Win32OutcomeSinks::SetDword(orvanta::RegistryKeyHandle key, const char* name, std::int32_t value) {
    const DWORD data = static_cast<DWORD>(value);
    ::RegSetValueExA(ToKey(key), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

void Win32OutcomeSinks::CloseKey(orvanta::RegistryKeyHandle key) { ::RegCloseKey(ToKey(key)); }

std::optional<orvanta::ResultFileHandle> Win32OutcomeSinks::OpenExistingFileForWrite(
    const std::string& path) {
    auto* file = new CFile;
    if (!file->Open(path.c_str(), CFile::modeWrite | CFile::shareDenyNone)) {
        delete file;
        return std::nullopt;
    }
    return reinterpret_cast<orvanta::ResultFileHandle>(file);
}

bool Win32OutcomeSinks::Write(orvanta::ResultFileHandle file, const std::uint8_t* bytes, std::size_t size) {
    return ToFile(file)->Write(bytes, static_cast<UINT>(size)) != FALSE;
}

void Win32OutcomeSinks::CloseFile(orvanta::ResultFileHandle file) { delete ToFile(file); }
