#pragma once
// The outcome's outputs on Windows: the result dialog, the registry values
// and the result file.
#include "orvanta/core/outcome_recorder.h"

namespace orvanta::win32 {

class Win32OutcomeSinks final : public OutcomeSinks {
public:
    void ShowResultDialog(const ResultDialogTexts& texts) override;
    std::unique_ptr<ResultKey> CreateKey(RegistryRoot root, const std::string& subkey) override;
    std::unique_ptr<ResultFile> OpenExistingFileForWrite(const std::string& path) override;
};

}  // namespace orvanta::win32
