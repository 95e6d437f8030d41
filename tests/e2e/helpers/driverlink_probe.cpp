// driverlink_probe: sends one request through Orvanta's driver link (the
// portable core over the Win32 device I/O adapter) and prints what the
// caller of the link gets back.
//
//   driverlink_probe NAME present
//       -> "present=1" or "present=0"
//   driverlink_probe NAME start|stop|COMMAND TESTID [--p1 N] [--p3 N] [--p4 N]
//                    [--payload HEX] [--null]
//       -> "status=<int> payload=<hex of the caller's buffer after the call> guard=ok|overwritten"
// The caller's buffer starts as --payload (default 4 zero bytes) and is followed
// by guard bytes that the link must never write; --null sends a null buffer
// (length 0), as SendRequest allows.
//   driverlink_probe NAME start|stop|COMMAND TESTID --alloc N [--p1 N] [--p3 N] [--p4 N]
//       -> "status=<int> length=<length handed back> reply=<hex of the buffer the link allocated>"
// sends N zero bytes through SendRequestEx with a null buffer, so the link
// allocates the reply buffer itself.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orvanta/core/driver_link.h"
#include "orvanta/core/driver_request.h"
#include "orvanta/win32/device_io_win32.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: driverlink_probe NAME present\n"
        "       driverlink_probe NAME start|stop|COMMAND TESTID [--p1 N] [--p3 N] [--p4 N]"
        " [--payload HEX] [--null]\n"
        "       driverlink_probe NAME start|stop|COMMAND TESTID --alloc N [--p1 N] [--p3 N] [--p4 N]\n");
    return 2;
}

bool ParseU32(const char* text, std::uint32_t& value) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (!*text || *end || v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool ParseHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
    if (text.size() % 2) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(pair, &end, 16);
        if (*end) return false;
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    orvanta::CDriverLink link(std::make_unique<orvanta::win32::Win32DeviceIo>(), argv[1]);
    const std::string what = argv[2];
    if (what == "present") {
        std::printf("present=%d\n", link.IsPresent() ? 1 : 0);
        return 0;
    }
    if (argc < 4) return Usage();

    std::uint32_t command = 0;
    if (what == "start")
        command = orvanta::DRV_CMD_START;
    else if (what == "stop")
        command = orvanta::DRV_CMD_STOP;
    else if (!ParseU32(argv[2], command))
        return Usage();

    std::uint32_t testId = 0;
    std::uint32_t p1 = command == orvanta::DRV_CMD_START ? 1000u : 0u;
    std::uint32_t p3 = 0;
    std::uint32_t p4 = 0;
    std::vector<std::uint8_t> payload(4, 0);
    bool nullBuffer = false;
    bool linkAllocates = false;
    std::uint32_t allocLength = 0;
    if (!ParseU32(argv[3], testId)) return Usage();
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--null") {
            nullBuffer = true;
        } else if (option == "--alloc" && hasValue) {
            if (!ParseU32(argv[++i], allocLength)) return Usage();
            linkAllocates = true;
        } else if (option == "--p1" && hasValue) {
            if (!ParseU32(argv[++i], p1)) return Usage();
        } else if (option == "--p3" && hasValue) {
            if (!ParseU32(argv[++i], p3)) return Usage();
        } else if (option == "--p4" && hasValue) {
            if (!ParseU32(argv[++i], p4)) return Usage();
        } else if (option == "--payload" && hasValue) {
            if (!ParseHex(argv[++i], payload)) return Usage();
        } else {
            return Usage();
        }
    }

    if (linkAllocates) {
        std::uint32_t length = allocLength;
        std::unique_ptr<std::uint8_t[]> reply;
        const int status = link.SendRequestEx(command, length, reply, p1, testId, p3, p4);
        std::printf("status=%d length=%lu reply=", status, static_cast<unsigned long>(length));
        // The link hands back no more than it sent, so reading `length` bytes stays inside.
        if (reply && length <= allocLength)
            for (std::uint32_t i = 0; i < length; ++i) std::printf("%02x", reply[i]);
        std::printf("\n");
        return 0;
    }

    // The payload sits at the start of a larger allocation; the rest is a guard.
    constexpr std::size_t kGuard = 64;
    constexpr std::uint8_t kGuardByte = 0xEE;
    std::vector<std::uint8_t> storage(payload.size() + kGuard, kGuardByte);
    std::copy(payload.begin(), payload.end(), storage.begin());
    int status = link.SendRequest(command, nullBuffer ? nullptr : storage.data(),
                                  static_cast<std::uint32_t>(payload.size()), p1, testId, p3, p4);
    bool guardIntact = true;
    for (std::size_t i = payload.size(); i < storage.size(); ++i)
        guardIntact = guardIntact && storage[i] == kGuardByte;
    std::printf("status=%d payload=", status);
    if (!nullBuffer)
        for (std::size_t i = 0; i < payload.size(); ++i) std::printf("%02x", storage[i]);
    std::printf(" guard=%s\n", guardIntact ? "ok" : "overwritten");
    return 0;
}
