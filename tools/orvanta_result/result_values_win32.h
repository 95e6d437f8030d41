#pragma once
// The tool's registry port over RegOpenKeyExA / RegQueryValueExA: opens the
// result key for reading only (never creates it) and reads each value into a
// small bounded buffer, with the key's last write time, in this process's own view (it asks for none, as
// Orvanta of the same build does).
#include "orvanta_result.h"

namespace orvanta_result::win32 {

class Win32ResultValues : public ResultValues {
public:
    bool Available(std::string& why) const override;
    tools::RegistryView View() const override;
    bool Read(orvanta::RegistryRoot root, const std::string& subkey, const std::vector<std::string>& names,
              std::vector<std::optional<RegistryValueRead>>& values, std::optional<std::int64_t>& lastWrite,
              std::string& why) override;
};

}  // namespace orvanta_result::win32
