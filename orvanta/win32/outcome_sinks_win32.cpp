#include "outcome_sinks_win32.h"

#include <windows.h>

#include "common/win32/registry_root_win32.h"
#include "common/win32/unique_hkey.h"

#include "framework/file.h"
#include "result_dlg.h"

namespace orvanta::win32 {

namespace {

// A created or opened result key, closed when the holder goes.
class Win32ResultKey final : public ResultKey {
public:
    explicit Win32ResultKey(HKEY key) : m_key(key) {}

    void SetDword(const char* name, std::int32_t value) override {
        const DWORD data = static_cast<DWORD>(value);
        ::RegSetValueExA(m_key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    }

private:
    common::win32::UniqueHkey m_key;
};

// The result file through the framework's CFile, which closes it.
class Win32ResultFile final : public ResultFile {
public:
    bool Open(const std::string& path) {
        return m_file.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyNone) != FALSE;
    }
    bool Write(const std::uint8_t* bytes, std::size_t size) override {
        return m_file.Write(bytes, static_cast<UINT>(size)) != FALSE;
    }

private:
    CFile m_file;
};

}  // namespace

void Win32OutcomeSinks::ShowResultDialog(const ResultDialogTexts& texts) {
    CResultDlg dialog(texts);
    dialog.DoModal();
}

std::unique_ptr<ResultKey> Win32OutcomeSinks::CreateKey(RegistryRoot root, const std::string& subkey) {
    HKEY key = nullptr;
    if (::RegCreateKeyA(common::win32::RootHkey(root), subkey.c_str(), &key) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32ResultKey>(key);
}

std::unique_ptr<ResultFile> Win32OutcomeSinks::OpenExistingFileForWrite(const std::string& path) {
    auto file = std::make_unique<Win32ResultFile>();
    if (!file->Open(path)) return nullptr;
    return file;
}

}  // namespace orvanta::win32
