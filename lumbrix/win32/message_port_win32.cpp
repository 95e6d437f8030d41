#include "message_port_win32.h"

#include "framework/app.h"

namespace lumbrix::win32 {

void Win32MessagePort::ShowMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK, 0); }

}  // namespace lumbrix::win32
