#pragma once
// Where a 32-bit program on 64-bit Windows really reaches a registry key.
//
// Lumbrix opens its keys without asking for a view, so the 32-bit build on
// 64-bit Windows gets the platform's 32-bit view: a key below
// HKEY_LOCAL_MACHINE\SOFTWARE is reached below
// HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node, where a 64-bit program (or the
// 64-bit Lumbrix) does not look. Keys that both views share (HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE\SYSTEM, most of SOFTWARE\Classes) are reached as written.
#include <optional>
#include <string>

namespace lumbrix_analysis {

// The name the platform gives the 32-bit view's own subtree.
inline constexpr char kWow64Node[] = "WOW6432Node";

// `path` is a root key name and the key below it, as lumbrix-check writes
// them ("HKEY_LOCAL_MACHINE\Software\Vendor"; key names compare without
// regard to ASCII case). The path the 32-bit view gives that key on 64-bit
// Windows, spelled as `path` with WOW6432Node put in where the platform
// redirects ("HKEY_LOCAL_MACHINE\Software\WOW6432Node\Vendor"), or nothing
// when both views share the key.
//
// Redirected, as Windows 7 and later do it: HKEY_LOCAL_MACHINE\SOFTWARE and
// everything below it, except the shared SOFTWARE\Classes, SOFTWARE\Clients,
// SOFTWARE\Policies and SOFTWARE\RegisteredApplications (and WOW6432Node
// itself, which is already the 32-bit view); below Classes (of
// HKEY_LOCAL_MACHINE\SOFTWARE, of HKEY_CURRENT_USER\Software and
// HKEY_CLASSES_ROOT itself) the COM subtrees CLSID, DirectShow, Interface,
// Media Type and MediaFoundation, which go below Classes\WOW6432Node.
// Windows shares a few more keys of its own below SOFTWARE\Microsoft; they are
// taken as redirected here.
std::optional<std::string> RedirectedFor32Bit(const std::string& path);

}  // namespace lumbrix_analysis
