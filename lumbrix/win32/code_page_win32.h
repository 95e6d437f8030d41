#pragma once
// The CodePage port over the system's ANSI code page (IsDBCSLeadByte).
#include "lumbrix/core/code_page.h"

namespace lumbrix::win32 {

class Win32CodePage : public lumbrix::CodePage {
public:
    bool IsLeadByte(unsigned char byte) const override;
};

}  // namespace lumbrix::win32
