#pragma once
// In-memory device I/O that behaves as Wine's DeviceIoControl does for a
// METHOD_BUFFERED request: the driver sees one system buffer holding the
// input; on success with Information N the call returns true and reports N
// (N may exceed the output size; the copy back is cut to the buffer); a
// buffer-overflow status returns false with the data copied and N reported;
// an error status returns false and leaves the returned count untouched.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvanta/core/device_io.h"

namespace orvanta::test {

enum class DriverCompletion { Success, BufferOverflow, Error };

struct DriverAnswer {
    DriverCompletion completion = DriverCompletion::Success;
    std::uint32_t information = 0;  // bytes the driver says it returns
};

// The driver's handler: gets the system buffer (input bytes, output size) and answers.
using DriverHandler = std::function<DriverAnswer(std::vector<std::uint8_t>& systemBuffer)>;

class FakeDeviceIo : public DeviceIo {
public:
    struct Call {
        std::uint32_t code;
        std::vector<std::uint8_t> block;  // bytes as they went out
    };

    std::set<std::string> devices;  // paths that open
    DriverHandler driver;           // answers every Control call
    std::vector<Call> calls;
    std::vector<std::string> openAttempts;
    int openHandles = 0;  // currently open
    int opens = 0;
    int closes = 0;

    // A device I/O port of its own for one link, over these devices: the fake
    // stands for the platform's devices, which outlive every link.
    std::unique_ptr<DeviceIo> Port() { return std::make_unique<PortOver>(*this); }

    std::unique_ptr<Device> Open(const std::string& path) override {
        openAttempts.push_back(path);
        if (devices.count(path) == 0) return nullptr;
        ++opens;
        ++openHandles;
        return std::make_unique<FakeDevice>(*this);
    }

private:
    class PortOver : public DeviceIo {
    public:
        explicit PortOver(DeviceIo& devices) : devices_(devices) {}
        std::unique_ptr<Device> Open(const std::string& path) override { return devices_.Open(path); }

    private:
        DeviceIo& devices_;
    };

    class FakeDevice : public Device {
    public:
        explicit FakeDevice(FakeDeviceIo& io) : io_(io) {}
        ~FakeDevice() override {
            ++io_.closes;
            --io_.openHandles;
        }

        bool Control(std::uint32_t code, void* buffer, std::uint32_t size,
                     std::uint32_t& bytesReturned) override {
            auto* bytes = static_cast<std::uint8_t*>(buffer);
            io_.calls.push_back({code, std::vector<std::uint8_t>(bytes, bytes + size)});
            std::vector<std::uint8_t> system(bytes, bytes + size);
            const DriverAnswer answer =
                io_.driver ? io_.driver(system) : DriverAnswer{DriverCompletion::Success, size};
            if (answer.completion == DriverCompletion::Error) return false;
            const std::uint32_t copy = answer.information < size ? answer.information : size;
            for (std::uint32_t i = 0; i < copy && i < system.size(); ++i) bytes[i] = system[i];
            bytesReturned = answer.information;
            return answer.completion == DriverCompletion::Success;
        }

    private:
        FakeDeviceIo& io_;
    };
};

}  // namespace orvanta::test
