#pragma once
// The request block exchanged with the modem driver: a 32-byte little-endian
// header of eight 32-bit fields, followed directly by the payload.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvanta {

constexpr std::uint32_t DRV_CMD_START = 0xF0000003u;  // start measuring for dwParam2's test
constexpr std::uint32_t DRV_CMD_STOP = 0xF0000004u;   // stop it; verdict in the 4-byte payload
constexpr std::uint32_t TEST_ID_SCROLL = 100;
constexpr std::uint32_t TEST_ID_MOVE = 101;
constexpr std::uint32_t TEST_ID_NOTHING = 102;
// FILE_DEVICE_UNKNOWN, function 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS.
constexpr std::uint32_t IOCTL_DRIVER_REQUEST = 0x222000u;

constexpr std::uint32_t kDriverRequestHeaderSize = 32;
constexpr std::int32_t kDriverStatusNone = -1;  // dwStatus as sent; still -1 if the driver wrote none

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

// Little-endian 32-bit load/store at `p` (no alignment needed).
void StoreLe32(std::uint8_t* p, std::uint32_t value);
std::uint32_t LoadLe32(const std::uint8_t* p);

// Writes the header into the first 32 bytes of `out`.
void EncodeRequestHeader(const DRIVER_REQUEST& header, std::uint8_t* out);
// Reads the header from the first 32 bytes of `in`.
DRIVER_REQUEST DecodeRequestHeader(const std::uint8_t* in);

// A whole block as it goes out: header with dwReserved 0 and dwStatus -1, then
// `length` payload bytes copied from `payload` (zeros when `payload` is null).
std::vector<std::uint8_t> BuildRequestBlock(std::uint32_t command, const std::uint8_t* payload,
                                            std::uint32_t length, std::uint32_t p1, std::uint32_t p2,
                                            std::uint32_t p3, std::uint32_t p4);

}  // namespace orvanta
