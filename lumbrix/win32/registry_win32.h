#pragma once
// The Registry port over the Win32 registry functions (ANSI).
#include "lumbrix/core/registry.h"

namespace lumbrix::win32 {

class Win32Registry : public lumbrix::Registry {
public:
    lumbrix::RegKey Root(lumbrix::RegistryRoot root) override;
    bool OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) override;
    bool EnumKey(lumbrix::RegKey key, std::uint32_t index, std::string& name) override;
    bool QueryValue(lumbrix::RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override;
    bool DeleteValue(lumbrix::RegKey key, const std::string& name) override;
    bool DeleteKey(lumbrix::RegKey key, const std::string& path) override;
    void CloseKey(lumbrix::RegKey key) override;
};

}  // namespace lumbrix::win32
