#pragma once
// The program's only channel to the modem driver: names the driver's device,
// tells whether it opens, and sends request blocks as I/O control calls.
// The device is opened and closed around every presence test and request.
#include <cstdint>
#include <memory>
#include <string>

#include "device_channel.h"
#include "device_io.h"
#include "driver_request.h"

namespace orvanta {

class CDriverLink : public CDeviceChannel {
public:
    // m_strDevicePath = "\\.\" + driverName. The link owns the device I/O it
    // opens the device through, so it lives as long as whoever holds the link
    // needs it, in whatever order the program's objects go.
    CDriverLink(std::unique_ptr<DeviceIo> io, const std::string& driverName);

    // The described operations, each a thin shim over DoRequest.
    std::string GetDevicePath() const override;
    bool IsPresent() override;
    int SendRequestEx(std::uint32_t command, std::uint32_t& length, std::unique_ptr<std::uint8_t[]>& buffer,
                      std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4) override;
    int SendRequest(std::uint32_t command, void* buffer, std::uint32_t length, std::uint32_t p1,
                    std::uint32_t p2, std::uint32_t p3, std::uint32_t p4) override;

    // Opens the device; null when it does not open. The device is closed
    // when the returned holder goes.
    std::unique_ptr<Device> OpenDevice();

    // The one place that builds a block and calls the driver. Success = the
    // call succeeds AND returns exactly the block size; then `length` becomes
    // min(reply's dwDataLength, length sent) and that many bytes are copied
    // to `buffer` (allocated into *allocation when `buffer` is null, that
    // length is not 0 and `allocation` is given). On failure `buffer` and
    // `length` are untouched. The status is read from the block in every case.
    int DoRequest(const DriverRequest& request, std::uint8_t* buffer, std::uint32_t& length,
                  std::unique_ptr<std::uint8_t[]>* allocation);

private:
    std::unique_ptr<DeviceIo> m_io;
    std::string m_strDevicePath;
};

}  // namespace orvanta
