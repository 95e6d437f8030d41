#pragma once
// A file (or device) handle this process opened, closed with CloseHandle when
// the holder goes. Win32 code only.
#include <windows.h>

#include "common/unique_handle.h"

namespace common::win32 {

struct FileHandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueFileHandle = common::UniqueHandle<HANDLE, FileHandleCloser>;

// The flags of every CreateFileA on a name from outside the program (a file
// the user names, a driver name): should the name be a named pipe, its server
// may only identify the caller, never act as it (impersonate an elevated
// program). The flags mean nothing to a file or device that is no pipe.
constexpr DWORD kIdentifyOnly = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// What CreateFileA gave back, owned when it is a handle; holds none (and
// Get() is null) on INVALID_HANDLE_VALUE.
inline UniqueFileHandle AdoptFile(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? UniqueFileHandle() : UniqueFileHandle(handle);
}

}  // namespace common::win32
