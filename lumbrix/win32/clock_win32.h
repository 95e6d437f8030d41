#pragma once
// The Clock port over GetTickCount64 and Sleep.
#include "lumbrix/core/clock.h"

namespace lumbrix::win32 {

class Win32Clock : public lumbrix::Clock {
public:
    std::uint64_t NowMs() override;
    void SleepMs(std::uint32_t ms) override;
};

}  // namespace lumbrix::win32
