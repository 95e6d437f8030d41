#include "device_io_win32.h"

#include <windows.h>

#include "common/win32/unique_file_handle.h"

namespace orvanta::win32 {

namespace {

// An open device handle, closed when the holder goes.
class Win32Device final : public Device {
public:
    explicit Win32Device(HANDLE handle) : m_handle(handle) {}

    bool Control(std::uint32_t code, void* buffer, std::uint32_t size,
                 std::uint32_t& bytesReturned) override {
        // The count is handed back as DeviceIoControl leaves it: on some
        // failures it is not written at all, and the caller's value then stays.
        DWORD returned = bytesReturned;
        const BOOL ok =
            ::DeviceIoControl(m_handle.Get(), code, buffer, size, buffer, size, &returned, nullptr);
        bytesReturned = returned;
        return ok != FALSE;
    }

private:
    common::win32::UniqueFileHandle m_handle;
};

}  // namespace

std::unique_ptr<Device> Win32DeviceIo::Open(const std::string& path) {
    // No flags or attributes but the identification-only ones: the driver
    // name comes from the command line or the user.
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  common::win32::kIdentifyOnly, nullptr);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Device>(handle);
}

}  // namespace orvanta::win32
