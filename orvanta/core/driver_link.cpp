#include "driver_link.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "request_block.h"

namespace orvanta {

namespace {
const char kDevicePrefix[] = "\\\\.\\";
constexpr std::uint32_t kMaxPayload = 0xFFFFFFFFu - wire::kDriverRequestHeaderSize;
}  // namespace

CDriverLink::CDriverLink(std::unique_ptr<DeviceIo> io, const std::string& driverName)
    : m_io(std::move(io)), m_strDevicePath(kDevicePrefix + driverName) {}

std::string CDriverLink::GetDevicePath() const { return m_strDevicePath; }

std::unique_ptr<Device> CDriverLink::OpenDevice() {
    const std::string path = GetDevicePath();
    // A link made without device I/O has no device to open.
    if (path.empty() || !m_io) return nullptr;
    return m_io->Open(path);
}

bool CDriverLink::IsPresent() { return OpenDevice() != nullptr; }

int CDriverLink::DoRequest(const DriverRequest& request, std::uint8_t* buffer, std::uint32_t& length,
                           std::unique_ptr<std::uint8_t[]>* allocation) {
    // A block whose size does not fit the 32-bit call is never built.
    if (length > kMaxPayload) return kDriverStatusNone;
    const std::unique_ptr<Device> device = OpenDevice();
    if (!device) return kDriverStatusNone;

    const std::uint32_t sent = length;
    std::vector<std::uint8_t> block = wire::BuildRequestBlock(request, buffer, sent);
    const std::uint32_t blockSize = static_cast<std::uint32_t>(block.size());

    std::uint32_t bytesReturned = 0;
    const bool ok = device->Control(wire::IOCTL_DRIVER_REQUEST, block.data(), blockSize, bytesReturned);
    const wire::DRIVER_REQUEST reply = wire::DecodeRequestHeader(block.data());

    if (ok && bytesReturned == blockSize) {
        // The block holds no more payload than was sent, whatever length the
        // driver claims: nothing beyond that is allocated or handed back.
        length = std::min(reply.dwDataLength, sent);
        if (buffer == nullptr && length != 0 && allocation != nullptr) {
            allocation->reset(new std::uint8_t[length]());
            buffer = allocation->get();
        }
        if (buffer != nullptr && length != 0) {
            std::memcpy(buffer, block.data() + wire::kDriverRequestHeaderSize, length);
        }
    }
    return reply.dwStatus;
}

}  // namespace orvanta
