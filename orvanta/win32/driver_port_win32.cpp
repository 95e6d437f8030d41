#include "driver_port_win32.h"

#include "device_io_win32.h"
#include "orvanta/core/driver_link.h"

namespace orvanta::win32 {

std::unique_ptr<CDeviceChannel> Win32DriverPort::MakeDriverLink(const std::string& driverName) {
    return std::make_unique<CDriverLink>(std::make_unique<Win32DeviceIo>(), driverName);
}

}  // namespace orvanta::win32
