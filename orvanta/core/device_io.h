#pragma once
// Port: the platform's device I/O, as the driver link uses it.
// On Windows: CreateFileA / DeviceIoControl / CloseHandle.
#include <cstdint>
#include <string>

namespace orvanta {

using DeviceHandle = std::uintptr_t;

class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    // Opens an existing device for writing (GENERIC_WRITE, FILE_SHARE_WRITE,
    // OPEN_EXISTING). False when it cannot be opened; `handle` is then untouched.
    virtual bool Open(const std::string& path, DeviceHandle& handle) = 0;

    // One synchronous I/O control call with `buffer` as both input and output
    // (`size` bytes each way). Returns the call's own success; `bytesReturned`
    // is what the driver reported, and may be left untouched on failure.
    virtual bool Control(DeviceHandle handle, std::uint32_t code, void* buffer, std::uint32_t size,
                         std::uint32_t& bytesReturned) = 0;

    virtual void Close(DeviceHandle handle) = 0;
};

}  // namespace orvanta
