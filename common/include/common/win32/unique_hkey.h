#pragma once
// The registry key holder of every Win32 side: a key this process opened or
// created, closed with RegCloseKey when the holder goes. Win32 code only.
#include <windows.h>

#include "common/unique_handle.h"

namespace common::win32 {

struct HkeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using UniqueHkey = common::UniqueHandle<HKEY, HkeyCloser>;

// Hands `status` on and, when it is ERROR_SUCCESS, puts `opened` in `holder`:
//   HKEY raw; Adopt(::RegOpenKeyExA(..., &raw), raw, key)
// `opened` is taken by reference, so that it is read after the call that
// fills it, whatever order the arguments are evaluated in.
inline LONG Adopt(LONG status, const HKEY& opened, UniqueHkey& holder) {
    if (status == ERROR_SUCCESS) holder = UniqueHkey(opened);
    return status;
}

}  // namespace common::win32
