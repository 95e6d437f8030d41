#pragma once
// Port: where the test sequencer gets its driver links. On Windows: a
// CDriverLink over its own Win32 device I/O.
#include <memory>
#include <string>

#include "device_channel.h"

namespace orvanta {

class DriverPort {
public:
    virtual ~DriverPort() = default;
    // A driver link for "\\.\" + driverName. The link owns all it uses: it
    // may outlive this port.
    virtual std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& driverName) = 0;
};

}  // namespace orvanta
