#pragma once
// The outcome's outputs on Windows: the result dialog, the registry values
// and the result file.
#include "outcome_recorder.h"

class Win32OutcomeSinks : public orvanta::OutcomeSinks {
public:
    void ShowResultDialog(const orvanta::ResultDialogTexts& texts) override;
    std::optional<orvanta::RegistryKeyHandle> CreateKey(orvanta::RegistryRoot root,
                                                        const std::string& subkey) override;
    void SetDword(orvanta::RegistryKeyHandle key, const char* name, std::int32_t value) override;
    void CloseKey(orvanta::RegistryKeyHandle key) override;
    std::optional<orvanta::ResultFileHandle> OpenExistingFileForWrite(const std::string& path) override;
    bool Write(orvanta::ResultFileHandle file, const std::uint8_t* bytes, std::size_t size) override;
    void CloseFile(orvanta::ResultFileHandle file) override;
};
