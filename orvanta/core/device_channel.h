#pragma once
// Port: the driver channel the test sequencer sends its requests through.
// CDriverLink is the program's one implementation. Every request goes one
// way: the described SendRequest / SendRequestEx (for a named DriverRequest,
// or with the driver interface's command and four numbers, which they name)
// hand the request to DoRequest, the one operation a channel implements.
#include <cstdint>
#include <memory>
#include <string>

#include "driver_request.h"

namespace orvanta {

class CDeviceChannel {
public:
    virtual ~CDeviceChannel() = default;

    // The full device path ("\\.\" + driver name).
    virtual std::string GetDevicePath() const = 0;
    // True when the device can be opened (it is closed again at once).
    virtual bool IsPresent() = 0;

    // Request with `length` payload bytes from `buffer` (null: length 0); the
    // reply's payload lands in `buffer`, never more than `length` bytes, and
    // the reply's length is not passed back. Returns 0 accepted, -1 device
    // not opened or no status written by the driver, otherwise the driver's
    // own status.
    int SendRequest(const DriverRequest& request, void* buffer, std::uint32_t length) {
        // Local copies: only the payload bytes reach the caller.
        auto* data = static_cast<std::uint8_t*>(buffer);
        std::uint32_t sent = data == nullptr ? 0 : length;
        return DoRequest(request, data, sent, nullptr);
    }
    // Request with a caller-owned allocation. `length` is the payload length
    // in and, on success, the reply's dwDataLength out, cut to the length
    // sent: the driver's word never makes the caller's buffer look larger
    // than it is. When `buffer` is null and that length is not 0, a zeroed
    // buffer of that length is allocated for the caller. Returns the status
    // (as SendRequest).
    int SendRequestEx(const DriverRequest& request, std::uint32_t& length,
                      std::unique_ptr<std::uint8_t[]>& buffer) {
        return DoRequest(request, buffer.get(), length, &buffer);
    }

    // The same two with the driver interface's parameters.
    int SendRequest(std::uint32_t command, void* buffer, std::uint32_t length, std::uint32_t p1,
                    std::uint32_t p2, std::uint32_t p3, std::uint32_t p4) {
        return SendRequest(DriverRequest{command, p1, p2, p3, p4}, buffer, length);
    }
    int SendRequestEx(std::uint32_t command, std::uint32_t& length, std::unique_ptr<std::uint8_t[]>& buffer,
                      std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4) {
        return SendRequestEx(DriverRequest{command, p1, p2, p3, p4}, length, buffer);
    }

private:
    // Sends `request` with `length` payload bytes from `buffer`. Success =
    // the request reached the driver and came back whole; then `length`
    // becomes min(reply's length, length sent) and that many bytes are copied
    // to `buffer` (allocated into *allocation when `buffer` is null, that
    // length is not 0 and `allocation` is given). On failure `buffer` and
    // `length` are untouched. Returns the driver's status in every case.
    virtual int DoRequest(const DriverRequest& request, std::uint8_t* buffer, std::uint32_t& length,
                          std::unique_ptr<std::uint8_t[]>* allocation) = 0;
};

}  // namespace orvanta
