#pragma once
// The device I/O port over CreateFileA / DeviceIoControl / CloseHandle.
#include "orvanta/core/device_io.h"

namespace orvanta::win32 {

class Win32DeviceIo final : public DeviceIo {
public:
    std::unique_ptr<Device> Open(const std::string& path) override;
};

}  // namespace orvanta::win32
