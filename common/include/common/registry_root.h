#pragma once
// The registry's predefined root keys, by name. The programs name a root by
// this value; only the Win32 side knows the platform's handle for it
// (common/win32/registry_root_win32.h).
#include <optional>
#include <string_view>

namespace common {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// The root's name as the registry writes it, e.g. "HKEY_CURRENT_USER".
const char* RegistryRootName(RegistryRoot root);

// The root named exactly `name` (case-sensitive, nothing around it), or none.
std::optional<RegistryRoot> RegistryRootFromName(std::string_view name);

}  // namespace common
