#include "driver_request.h"

#include <cstring>

namespace orvanta {

void StoreLe32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFFu);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
    p[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
    p[3] = static_cast<std::uint8_t>((value >> 24) & 0xFFu);
}

std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void EncodeRequestHeader(const DRIVER_REQUEST& header, std::uint8_t* out) {
    StoreLe32(out + 0, header.dwCommand);
    StoreLe32(out + 4, header.dwDataLength);
    StoreLe32(out + 8, header.dwReserved);
    StoreLe32(out + 12, static_cast<std::uint32_t>(header.dwStatus));
    StoreLe32(out + 16, header.dwParam1);
    StoreLe32(out + 20, header.dwParam2);
    StoreLe32(out + 24, header.dwParam3);
    StoreLe32(out + 28, header.dwParam4);
}

DRIVER_REQUEST DecodeRequestHeader(const std::uint8_t* in) {
    DRIVER_REQUEST header;
    header.dwCommand = LoadLe32(in + 0);
    header.dwDataLength = LoadLe32(in + 4);
    header.dwReserved = LoadLe32(in + 8);
    // Two's-complement reinterpretation, defined for every value.
    const std::uint32_t status = LoadLe32(in + 12);
    header.dwStatus =
        status <= 0x7FFFFFFFu ? static_cast<std::int32_t>(status) : -static_cast<std::int32_t>(~status) - 1;
    header.dwParam1 = LoadLe32(in + 16);
    header.dwParam2 = LoadLe32(in + 20);
    header.dwParam3 = LoadLe32(in + 24);
    header.dwParam4 = LoadLe32(in + 28);
    return header;
}

DriverRequest DriverRequest::Start(std::uint32_t testId) {
    DriverRequest request;
    request.command = DRV_CMD_START;
    request.param1 = kStartParam1;
    request.param2 = testId;
    return request;
}

DriverRequest DriverRequest::Stop(std::uint32_t testId) {
    DriverRequest request;
    request.command = DRV_CMD_STOP;
    request.param2 = testId;
    return request;
}

std::vector<std::uint8_t> BuildRequestBlock(const DriverRequest& request, const std::uint8_t* payload,
                                            std::uint32_t length) {
    std::vector<std::uint8_t> block(std::size_t{kDriverRequestHeaderSize} + length, 0);
    DRIVER_REQUEST header;
    header.dwCommand = request.command;
    header.dwDataLength = length;
    header.dwReserved = 0;
    header.dwStatus = kDriverStatusNone;
    header.dwParam1 = request.param1;
    header.dwParam2 = request.param2;
    header.dwParam3 = request.param3;
    header.dwParam4 = request.param4;
    EncodeRequestHeader(header, block.data());
    if (payload != nullptr && length != 0) {
        std::memcpy(block.data() + kDriverRequestHeaderSize, payload, length);
    }
    return block;
}

}  // namespace orvanta
