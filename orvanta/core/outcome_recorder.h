#pragma once
// The recorder that ends every run, and the start marker of an automatic run,
// over the outputs they write to.
//
// A result file that does not exist, cannot be opened or fails a write only
// loses the file output of that call: nothing is created, the remaining
// 4-byte writes of the call are skipped, the file is closed, and every other
// output and the caller's next step still happen.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "outcome.h"
#include "result_outputs.h"
#include "result_texts.h"
#include "run_settings.h"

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

// The outputs of a recording (on Windows: CResultDlg, RegCreateKeyA /
// RegSetValueExA / RegCloseKey, CFile).
class OutcomeSinks {
public:
    virtual ~OutcomeSinks() = default;
    // Shows the result dialog modally; returns when the user dismisses it.
    virtual void ShowResultDialog(const ResultDialogTexts& texts) = 0;
    // Creates or opens `subkey` below the root; null when it fails.
    virtual std::unique_ptr<ResultKey> CreateKey(RegistryRoot root, const std::string& subkey) = 0;
    // Opens an existing file for writing at offset 0, shared for reading and
    // writing; never creates, never truncates. Null when it cannot.
    virtual std::unique_ptr<ResultFile> OpenExistingFileForWrite(const std::string& path) = 0;
};

// Settles the flags, then (each if its switch is on) the result dialog, the
// registry value set ("Running" = 1 last), the 28-byte result file. Returns
// in every case: an output that fails, by a result or by throwing, loses
// only itself (a key or file it opened is closed) and the next one follows.
void RecordOutcome(const RunSettingsRecord& settings, TestOutcomeRecord& outcome, OutcomeSinks& sinks);

// Automatic mode only (does nothing in manual mode): the file's first 4
// bytes = 0, then "Running" = 0 in the registry.
void MarkRunStarted(const RunSettingsRecord& settings, OutcomeSinks& sinks);

}  // namespace orvanta
