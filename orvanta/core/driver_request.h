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
// Every request of the program carries a 4-byte payload: the stop's verdict.
constexpr std::uint32_t kRequestPayloadSize = 4;
// dwParam1 of a start request.
constexpr std::uint32_t kStartParam1 = 1000;

// What a caller chooses of a request: the command and the four parameters.
// The link adds the rest of the header (length, dwReserved 0, dwStatus -1).
struct DriverRequest {
    std::uint32_t command = 0;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;  // the test id
    std::uint32_t param3 = 0;
    std::uint32_t param4 = 0;

    // Start measuring for `testId`: DRV_CMD_START, 1000, testId, 0, 0.
    static DriverRequest Start(std::uint32_t testId);
    // Stop measuring for `testId`, verdict in the payload: DRV_CMD_STOP, 0, testId, 0, 0.
    static DriverRequest Stop(std::uint32_t testId);
};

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

// A whole block as it goes out: the request's fields with dwDataLength =
// `length`, dwReserved 0 and dwStatus -1, then `length` payload bytes copied
// from `payload` (zeros when `payload` is null).
std::vector<std::uint8_t> BuildRequestBlock(const DriverRequest& request, const std::uint8_t* payload,
                                            std::uint32_t length);

}  // namespace orvanta
