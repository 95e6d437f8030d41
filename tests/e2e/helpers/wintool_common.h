// What every wintool subcommand shares: failing with an exit status and a
// message, and reading its arguments (window handles in hex, numbers in
// decimal or 0x-hex, hex byte strings).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace wintool {

// How long a cross-process message or query may take before the target
// counts as hung.
constexpr UINT kMessageTimeoutMs = 5000;

// Thrown by Fail; main prints the message on stderr and exits with the code
// (1: nothing found within the wait, 2: usage, 3: no such object, 4: the call failed).
struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void Fail(int code, const char* format, ...);

using Args = std::vector<std::string>;

HWND ParseHwnd(const std::string& text);
// A handle that names an existing window (exit 3 otherwise).
HWND ParseWindow(const std::string& text);
long long ParseNumber(const std::string& text, const char* what);
unsigned long long ParseUnsigned(const std::string& text, const char* what);
void Need(const Args& args, size_t count, const char* usage);
// Removes a flag (or an option with its value) from the arguments, wherever it stands.
bool TakeFlag(Args& args, const char* flag);
bool TakeOption(Args& args, const char* option, std::string& value);
std::string HexBytes(const BYTE* data, size_t size);
std::vector<BYTE> ParseHexBytes(const std::string& text);
void PrintHwnd(HWND hwnd);

}  // namespace wintool
