/*
 * Converts a driver request header to and from bytes one field at a time, so the struct's memory
 * layout never reaches the wire. BuildRequestBlock fills a header from a request, encodes it at
 * the front of a new buffer and puts the payload behind it; decoding mirrors the encoder's
 * offsets, so the two must change together.
 */
#include "request_block.h"

#include <cstring>

#include "little_endian.h"

namespace orvanta::wire {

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
    // A plain cast is kept for values that fit. For 0xFFFFFFFE the complement is 1, giving -1 - 1
    // = -2; 0x80000000 reaches the minimum without overflowing.
    header.dwStatus =
        status <= 0x7FFFFFFFu ? static_cast<std::int32_t>(status) : -static_cast<std::int32_t>(~status) - 1;
    header.dwParam1 = LoadLe32(in + 16);
    header.dwParam2 = LoadLe32(in + 20);
    header.dwParam3 = LoadLe32(in + 24);
    header.dwParam4 = LoadLe32(in + 28);
    return header;
}

std::vector<std::uint8_t> BuildRequestBlock(const DriverRequest& request, const std::uint8_t* payload,
                                            std::uint32_t length) {
    std::vector<std::uint8_t> block(std::size_t{kDriverRequestHeaderSize} + length, 0);
    DRIVER_REQUEST header;
    header.dwCommand = request.command;
    // Counts the payload alone: 4 bytes make a 36-byte block but store 4 here.
    header.dwDataLength = length;
    header.dwReserved = 0;
    header.dwStatus = kDriverStatusNone;
    header.dwParam1 = request.param1;
    header.dwParam2 = request.param2;
    header.dwParam3 = request.param3;
    header.dwParam4 = request.param4;
    EncodeRequestHeader(header, block.data());
    // memcpy must not get a null pointer, even for zero bytes; skipping it leaves the zeros from
    // the allocation.
    if (payload != nullptr && length != 0) {
        std::memcpy(block.data() + kDriverRequestHeaderSize, payload, length);
    }
    return block;
}

}  // namespace orvanta::wire
