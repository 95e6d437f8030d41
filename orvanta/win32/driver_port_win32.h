#pragma once
// The DriverPort port: CDriverLinks over the Win32 device I/O. Each link it
// makes owns its own Win32DeviceIo: ScrollState holds the link until
// ExitInstance, after the view and this port are gone.
#include "orvanta/core/driver_port.h"

namespace orvanta::win32 {

class Win32DriverPort final : public DriverPort {
public:
    std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& driverName) override;
};

}  // namespace orvanta::win32
