#pragma once
// The registry view of this process: the one its Reg* calls reach when they
// ask for none.
#include <windows.h>

#include "registry_view.h"

namespace tools {

inline RegistryView ThisProcessRegistryView() {
    RegistryView view;
    view.bits = static_cast<int>(sizeof(void*) * 8);
    BOOL wow64 = FALSE;
    // Fails only for a handle without rights; this process's own handle has them.
    if (view.bits == 32 && ::IsWow64Process(::GetCurrentProcess(), &wow64)) view.wow64 = wow64 != FALSE;
    return view;
}

}  // namespace tools
