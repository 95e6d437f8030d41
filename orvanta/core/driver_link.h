#pragma once
// The program's only channel to the modem driver: names the driver's device,
// tells whether it opens, and sends request blocks as I/O control calls.
// The device is opened and closed around every presence test and request.
#include <cstdint>
#include <memory>
#include <string>

#include "device_io.h"
#include "driver_request.h"

namespace orvanta {

// What the test sequencer needs of a driver channel.
class CDeviceChannel {
public:
    // The full device path ("\\.\" + driver name).
    virtual std::string GetDevicePath() const = 0;
    // True when the device can be opened (it is closed again at once).
    virtual bool IsPresent() = 0;
    // Request with a caller-owned allocation. `length` is the payload length
    // in and, on success, the reply's dwDataLength out, cut to the length
    // sent: the driver's word never makes the caller's buffer look larger
    // than it is. When `buffer` is null and that length is not 0, a zeroed
    // buffer of that length is allocated for the caller. Returns the status
    // (see SendRequest).
    virtual int SendRequestEx(std::uint32_t command, std::uint32_t& length,
                              std::unique_ptr<std::uint8_t[]>& buffer, std::uint32_t p1, std::uint32_t p2,
                              std::uint32_t p3, std::uint32_t p4) = 0;
    // Request with `length` payload bytes from `buffer` (null: length 0); the
    // reply's payload lands in `buffer`, never more than `length` bytes.
    // Returns 0 accepted, -1 device not opened or no status written by the
    // driver, otherwise the driver's own status.
    virtual int SendRequest(std::uint32_t command, void* buffer, std::uint32_t length, std::uint32_t p1,
                            std::uint32_t p2, std::uint32_t p3, std::uint32_t p4) = 0;
    virtual ~CDeviceChannel() = default;
};

class CDriverLink : public CDeviceChannel {
public:
    // m_strDevicePath = "\\.\" + driverName; `io` must outlive the link.
    CDriverLink(DeviceIo& io, const std::string& driverName);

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
    int DoRequest(std::uint32_t command, std::uint8_t* buffer, std::uint32_t& length, std::uint32_t p1,
                  std::uint32_t p2, std::uint32_t p3, std::uint32_t p4,
                  std::unique_ptr<std::uint8_t[]>* allocation);

private:
    DeviceIo& m_io;
    std::string m_strDevicePath;
};

}  // namespace orvanta
