#pragma once
// The RegistryInspector port over the Win32 registry functions (ANSI), for
// keys that Win32Registry opened.
#include "tools/lumbrix_analysis/registry_inspector.h"

namespace lumbrix_check::win32 {

class Win32RegistryInspector : public lumbrix_analysis::RegistryInspector {
public:
    bool ValueExists(lumbrix::RegKey key, const std::string& name) override;
    bool SubkeyCount(lumbrix::RegKey key, const std::string& path, std::uint32_t& count) override;
};

}  // namespace lumbrix_check::win32
