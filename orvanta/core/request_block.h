#pragma once
// The request block on the wire, as the modem driver reads and writes it:
// a 32-byte header of eight 32-bit little-endian fields (DRIVER_REQUEST),
// followed directly by the payload; the same block carries the reply back.
// Only the driver link builds and reads it.
#include <cstdint>
#include <vector>

#include "driver_request.h"

namespace orvanta::wire {

// FILE_DEVICE_UNKNOWN, function 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS.
constexpr std::uint32_t IOCTL_DRIVER_REQUEST = 0x222000u;
constexpr std::uint32_t kDriverRequestHeaderSize = 32;

// Header fields in wire order (offsets 0, 4, ... 28).
struct DRIVER_REQUEST {
    std::uint32_t dwCommand = 0;
    std::uint32_t dwDataLength = 0;
    std::uint32_t dwReserved = 0;
    std::int32_t dwStatus = kDriverStatusNone;
    std::uint32_t dwParam1 = 0;
    std::uint32_t dwParam2 = 0;
    std::uint32_t dwParam3 = 0;
    std::uint32_t dwParam4 = 0;
};

// Writes the header into the first 32 bytes of `out`.
void EncodeRequestHeader(const DRIVER_REQUEST& header, std::uint8_t* out);
// Reads the header from the first 32 bytes of `in`.
DRIVER_REQUEST DecodeRequestHeader(const std::uint8_t* in);

// A whole block as it goes out: the request's fields with dwDataLength =
// `length`, dwReserved 0 and dwStatus -1, then `length` payload bytes copied
// from `payload` (zeros when `payload` is null).
std::vector<std::uint8_t> BuildRequestBlock(const DriverRequest& request, const std::uint8_t* payload,
                                            std::uint32_t length);

}  // namespace orvanta::wire
