#pragma once
// Port: the one message the set-up tool can show.
// On Windows: the framework's AfxMessageBox(text, MB_OK, 0).
#include <string>

namespace lumbrix {

class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Shows `text` modally with an OK button; returns when the user closes it.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace lumbrix
