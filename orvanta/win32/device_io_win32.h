#pragma once
// The device I/O port over CreateFileA / DeviceIoControl / CloseHandle.
#include "device_io.h"

namespace orvanta {

class Win32DeviceIo final : public DeviceIo {
public:
    bool Open(const std::string& path, DeviceHandle& handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, void* buffer, std::uint32_t size,
                 std::uint32_t& bytesReturned) override;
    void Close(DeviceHandle handle) override;
};

}  // namespace orvanta
