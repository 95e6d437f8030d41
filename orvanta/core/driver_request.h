#pragma once
// What a caller of the driver link chooses of a request (the command, the
// test and the four parameters) and what it gets back (a status). The block
// that carries it to the driver is the link's business (request_block.h).
#include <cstdint>

namespace orvanta {

constexpr std::uint32_t DRV_CMD_START = 0xF0000003u;  // start measuring for dwParam2's test
constexpr std::uint32_t DRV_CMD_STOP = 0xF0000004u;   // stop it; verdict in the 4-byte payload
constexpr std::uint32_t TEST_ID_SCROLL = 100;
constexpr std::uint32_t TEST_ID_MOVE = 101;
constexpr std::uint32_t TEST_ID_NOTHING = 102;

// The status of a request whose device did not open, or whose driver wrote
// no status (dwStatus goes out as -1).
constexpr std::int32_t kDriverStatusNone = -1;
// Every request of the program carries a 4-byte payload: the stop's verdict.
constexpr std::uint32_t kRequestPayloadSize = 4;
// dwParam1 of a start request.
constexpr std::uint32_t kStartParam1 = 1000;

// The command and the four parameters of one request. The link adds the
// rest of the header (length, dwReserved 0, dwStatus -1).
struct DriverRequest {
    std::uint32_t command = 0;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;  // the test id
    std::uint32_t param3 = 0;
    std::uint32_t param4 = 0;

    // Start measuring for `testId`: DRV_CMD_START, 1000, testId, 0, 0.
    static DriverRequest Start(std::uint32_t testId) { return {DRV_CMD_START, kStartParam1, testId, 0, 0}; }
    // Stop measuring for `testId`, verdict in the payload: DRV_CMD_STOP, 0, testId, 0, 0.
    static DriverRequest Stop(std::uint32_t testId) { return {DRV_CMD_STOP, 0, testId, 0, 0}; }
};

}  // namespace orvanta
