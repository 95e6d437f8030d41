#pragma once
// Which registry view a tool reads, and how it says so. A tool reads the
// view its own build's program uses: the 32-bit tool the 32-bit view (on
// 64-bit Windows HKEY_LOCAL_MACHINE\Software is then
// HKEY_LOCAL_MACHINE\Software\WOW6432Node), the 64-bit tool the 64-bit view.
// Neither tool nor program asks for the other view.
#include <string>

#include "json_writer.h"

namespace tools {

struct RegistryView {
    int bits = 0;        // 32 or 64: the width of this process
    bool wow64 = false;  // a 32-bit process on 64-bit Windows: its HKLM\Software is redirected
};

// One line naming the view and whose it is, e.g. for the 32-bit build on
// 64-bit Windows "Registry view: 32-bit, the one the 32-bit Orvanta uses on
// 64-bit Windows (HKEY_LOCAL_MACHINE\Software is
// HKEY_LOCAL_MACHINE\Software\WOW6432Node)". `program` names the program.
std::string RegistryViewLine(const RegistryView& view, const std::string& program);

// The view as a JSON object: {"bits": 32, "wow64": true}.
void WriteRegistryView(JsonWriter& json, const RegistryView& view);

}  // namespace tools
