#pragma once
// Port: what the dry run reads of the real registry beyond the clean-up's
// Registry port, to tell whether a deletion would succeed.
// On Windows: RegQueryValueExA without a buffer, RegOpenKeyExA (KEY_READ),
// RegQueryInfoKeyA and RegEnumKeyExA.
#include <string>
#include <vector>

#include "registry.h"

namespace lumbrix {

class RegistryInspector {
public:
    virtual ~RegistryInspector() = default;

    // True when `key` has a value `name` (empty: the unnamed value), however
    // long its data.
    virtual bool ValueExists(RegKey key, const std::string& name) = 0;

    // The names of every subkey of the key at `path` below `key` (empty: `key`
    // itself). False when that key cannot be opened or a name cannot be read
    // into the 256-byte buffer.
    virtual bool SubkeyNames(RegKey key, const std::string& path, std::vector<std::string>& names) = 0;
};

}  // namespace lumbrix
