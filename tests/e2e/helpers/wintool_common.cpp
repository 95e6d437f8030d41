#include "wintool_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace wintool {

[[noreturn]] void Fail(int code, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    throw Failure{code, text};
}

// ---- argument parsing --------------------------------------------------

HWND ParseHwnd(const std::string& text) {
    const char* p = text.c_str();
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    char* end = nullptr;
    unsigned long long value = std::strtoull(p, &end, 16);
    if (!*p || *end) Fail(2, "not a window handle: '%s'", text.c_str());
    HWND hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    return hwnd;
}

HWND ParseWindow(const std::string& text) {
    HWND hwnd = ParseHwnd(text);
    if (!IsWindow(hwnd)) Fail(3, "no such window: %s", text.c_str());
    return hwnd;
}

long long ParseNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail(2, "not a number for %s: '%s'", what, text.c_str());
    return value;
}

unsigned long long ParseUnsigned(const std::string& text, const char* what) {
    char* end = nullptr;
    if (!text.empty() && text[0] == '-') return static_cast<unsigned long long>(ParseNumber(text, what));
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail(2, "not a number for %s: '%s'", what, text.c_str());
    return value;
}

void Need(const Args& args, size_t count, const char* usage) {
    if (args.size() < count) Fail(2, "usage: wintool %s", usage);
}

bool TakeFlag(Args& args, const char* flag) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeOption(Args& args, const char* option, std::string& value) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option) {
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return true;
        }
    }
    return false;
}

std::string HexBytes(const BYTE* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    return text;
}

std::vector<BYTE> ParseHexBytes(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ':' && c != '-') digits += c;
    if (digits.size() % 2) Fail(2, "odd number of hex digits");
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char pair[3] = {digits[i], digits[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        if (*end) Fail(2, "not hex: '%s'", pair);
        bytes.push_back(static_cast<BYTE>(value));
    }
    return bytes;
}

void PrintHwnd(HWND hwnd) {
    std::printf("0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hwnd)));
}

}  // namespace wintool
