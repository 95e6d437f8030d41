#include "code_page_win32.h"

#include <windows.h>

namespace lumbrix::win32 {

bool Win32CodePage::IsLeadByte(unsigned char byte) const { return ::IsDBCSLeadByte(byte) != FALSE; }

}  // namespace lumbrix::win32
