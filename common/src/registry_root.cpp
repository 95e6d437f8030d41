#include "common/registry_root.h"

namespace common {

namespace {

struct RootName {
    RegistryRoot root;
    const char* name;
};

// The one table of root names.
constexpr RootName kRootNames[] = {
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},     {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"},   {RegistryRoot::Users, "HKEY_USERS"},
    {RegistryRoot::CurrentConfig, "HKEY_CURRENT_CONFIG"}, {RegistryRoot::DynData, "HKEY_DYN_DATA"},
};

}  // namespace

const char* RegistryRootName(RegistryRoot root) {
    for (const RootName& entry : kRootNames)
        if (entry.root == root) return entry.name;
    return "?";
}

std::optional<RegistryRoot> RegistryRootFromName(std::string_view name) {
    for (const RootName& entry : kRootNames)
        if (name == entry.name) return entry.root;
    return std::nullopt;
}

}  // namespace common
