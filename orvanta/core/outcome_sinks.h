#pragma once
// Port: the outputs of a recording (on Windows: CResultDlg, RegCreateKeyA /
// RegSetValueExA / RegCloseKey, CFile), and the open key and file it hands
// over, each closed when its holder goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/registry_root.h"
#include "result_texts.h"

namespace orvanta {

// An open result key; destroying it closes the key.
class ResultKey {
public:
    virtual ~ResultKey() = default;
    // Stores a REG_DWORD; the outcome is not examined.
    virtual void SetDword(const char* name, std::int32_t value) = 0;
};

// An open result file; destroying it closes the file.
class ResultFile {
public:
    virtual ~ResultFile() = default;
    // Writes `size` bytes at the current position; false when not all were written.
    virtual bool Write(const std::uint8_t* bytes, std::size_t size) = 0;
};

class OutcomeSinks {
public:
    virtual ~OutcomeSinks() = default;
    // Shows the result dialog modally; returns when the user dismisses it.
    virtual void ShowResultDialog(const ResultDialogTexts& texts) = 0;
    // Creates or opens `subkey` below the root; null when it fails.
    virtual std::unique_ptr<ResultKey> CreateKey(common::RegistryRoot root, const std::string& subkey) = 0;
    // Opens an existing file for writing at offset 0, shared for reading and
    // writing; never creates, never truncates. Null when it cannot.
    virtual std::unique_ptr<ResultFile> OpenExistingFileForWrite(const std::string& path) = 0;
};

}  // namespace orvanta
