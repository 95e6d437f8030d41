#pragma once
// Port: what the dry run reads of the real registry beyond the clean-up's
// Registry port, to tell whether a deletion would succeed.
// On Windows: RegQueryValueExA without a buffer; RegOpenKeyExA (KEY_READ),
// RegQueryInfoKeyA and RegCloseKey.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lumbrix/core/registry.h"

namespace lumbrix_analysis {

// The platform calls each question costs at most.
inline constexpr std::size_t kValueExistsCalls = 1;
inline constexpr std::size_t kSubkeyCountCalls = 3;

class RegistryInspector {
public:
    virtual ~RegistryInspector() = default;

    // True when `key` has a value `name` (empty: the unnamed value), however
    // long its data.
    virtual bool ValueExists(lumbrix::RegKey key, const std::string& name) = 0;

    // The number of direct subkeys of the key at `path` below `key` (empty:
    // `key` itself), asked in one query. False when that key cannot be opened
    // or asked.
    virtual bool SubkeyCount(lumbrix::RegKey key, const std::string& path, std::uint32_t& count) = 0;
};

}  // namespace lumbrix_analysis
