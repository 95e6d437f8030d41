#pragma once
// The one pair of conversions between the core's key values and the
// platform's keys: a RegKey that Win32Registry gave out carries an HKEY.
#include <windows.h>

#include <cstdint>

#include "lumbrix/core/registry.h"

namespace lumbrix::win32 {

static_assert(sizeof(lumbrix::RegKey) == sizeof(HKEY), "a RegKey holds an HKEY");

inline HKEY ToHkey(lumbrix::RegKey key) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key)); }
inline lumbrix::RegKey FromHkey(HKEY key) {
    return static_cast<lumbrix::RegKey>(reinterpret_cast<std::uintptr_t>(key));
}

}  // namespace lumbrix::win32
