#include "device_io_win32.h"

#include <windows.h>

namespace orvanta {

namespace {

HANDLE ToHandle(DeviceHandle handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool Win32DeviceIo::Open(const std::string& path, DeviceHandle& handle) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    handle = reinterpret_cast<DeviceHandle>(h);
    return true;
}

bool Win32DeviceIo::Control(DeviceHandle handle, std::uint32_t code, void* buffer, std::uint32_t size,
                            std::uint32_t& bytesReturned) {
    // The count is handed back as DeviceIoControl leaves it: on some failures
    // it is not written at all, and the caller's value then stays.
    DWORD returned = bytesReturned;
    BOOL ok = DeviceIoControl(ToHandle(handle), code, buffer, size, buffer, size, &returned, nullptr);
    bytesReturned = returned;
    return ok != FALSE;
}

void Win32DeviceIo::Close(DeviceHandle handle) { CloseHandle(ToHandle(handle)); }

}  // namespace orvanta
