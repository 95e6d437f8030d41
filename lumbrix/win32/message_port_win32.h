#pragma once
// The MessagePort port over the framework's message box.
#include "lumbrix/core/message_port.h"

namespace lumbrix::win32 {

class Win32MessagePort : public lumbrix::MessagePort {
public:
    void ShowMessage(const std::string& text) override;
};

}  // namespace lumbrix::win32
