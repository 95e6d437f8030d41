#pragma once
// Port: the platform's device I/O, as the driver link uses it.
// On Windows: CreateFileA / DeviceIoControl / CloseHandle.
#include <cstdint>
#include <memory>
#include <string>

namespace orvanta {

// One open device. Destroying it closes the device, so every open is closed
// exactly once, by whoever holds it, however the holder's scope is left.
class Device {
public:
    virtual ~Device() = default;

    // One synchronous I/O control call with `buffer` as both input and output
    // (`size` bytes each way). Returns the call's own success; `bytesReturned`
    // is what the driver reported, and may be left untouched on failure.
    virtual bool Control(std::uint32_t code, void* buffer, std::uint32_t size,
                         std::uint32_t& bytesReturned) = 0;
};

class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    // Opens an existing device for writing (GENERIC_WRITE, FILE_SHARE_WRITE,
    // OPEN_EXISTING). Null when it cannot be opened.
    virtual std::unique_ptr<Device> Open(const std::string& path) = 0;
};

}  // namespace orvanta
