#pragma once
// The one place a named root becomes the platform's predefined key. Win32
// code only.
#include <windows.h>

#include "common/registry_root.h"

namespace common::win32 {

inline HKEY RootHkey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegistryRoot::Users:
            return HKEY_USERS;
        case RegistryRoot::CurrentConfig:
            return HKEY_CURRENT_CONFIG;
        case RegistryRoot::DynData:
            return HKEY_DYN_DATA;
    }
    return HKEY_USERS;
}

}  // namespace common::win32
