#pragma once
// The program's only channel to the modem driver: names the driver's device,
// tells whether it opens, and sends request blocks as I/O control calls.
// The device is opened and closed around every presence test and request.
#include <cstdint>
#include <memory>
#include <string>

#include "device_channel.h"
#include "device_io.h"

namespace orvanta {

class CDriverLink : public CDeviceChannel {
public:
    // m_strDevicePath = "\\.\" + driverName. The link owns the device I/O it
    // opens the device through, so it lives as long as whoever holds the link
    // needs it, in whatever order the program's objects go.
    CDriverLink(std::unique_ptr<DeviceIo> io, const std::string& driverName);

    std::string GetDevicePath() const override;
    bool IsPresent() override;

    // Opens the device; null when it does not open. The device is closed
    // when the returned holder goes.
    std::unique_ptr<Device> OpenDevice();

private:
    // The one place that builds a block (request_block.h) and calls the
    // driver: the request counts as successful when the I/O control call
    // succeeds AND returns exactly the block size. The status is read from
    // the block in every case.
    int DoRequest(const DriverRequest& request, std::uint8_t* buffer, std::uint32_t& length,
                  std::unique_ptr<std::uint8_t[]>* allocation) override;

    std::unique_ptr<DeviceIo> m_io;
    std::string m_strDevicePath;
};

}  // namespace orvanta
