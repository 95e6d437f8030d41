#pragma once
// Port: the driver channel the test sequencer sends its requests through.
// CDriverLink is the program's one implementation; the operations keep the
// driver interface's parameters, and callers send named requests through
// Send and SendForReply.
#include <cstdint>
#include <memory>
#include <string>

#include "driver_request.h"

namespace orvanta {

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

    // SendRequest with the fields of a named request (DriverRequest::Start, ::Stop).
    int Send(const DriverRequest& request, void* buffer, std::uint32_t length) {
        return SendRequest(request.command, buffer, length, request.param1, request.param2, request.param3,
                           request.param4);
    }
    // SendRequestEx with the fields of a named request.
    int SendForReply(const DriverRequest& request, std::uint32_t& length,
                     std::unique_ptr<std::uint8_t[]>& buffer) {
        return SendRequestEx(request.command, length, buffer, request.param1, request.param2, request.param3,
                             request.param4);
    }
};

}  // namespace orvanta
