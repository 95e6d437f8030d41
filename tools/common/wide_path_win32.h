#pragma once
// The UTF-8 side of the Win32 tools: their arguments arrive as UTF-16 and are
// held as UTF-8; a path goes back to UTF-16 for the W functions, so that a
// name outside the ANSI code page reaches its file whole. Win32 code only.
#include <windows.h>

#include <cstdint>
#include <string>

namespace tools {

inline std::string WideToUtf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// False for text that is no valid UTF-8 (it names no file).
inline bool Utf8ToWide(const std::string& text, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.size() > 0x7FFFFFFF) return false;
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), size) ==
           size;
}

// The full path of `path` (UTF-8), refused as the ANSI reads refuse: false
// with `why` empty when it is MAX_PATH characters or longer, false with
// `why` for any other reason.
inline bool FullWidePath(const std::string& path, std::wstring& full, std::string& why) {
    why.clear();
    std::wstring wide;
    if (!Utf8ToWide(path, wide)) {
        why = "the path is not valid UTF-8";
        return false;
    }
    wchar_t buffer[MAX_PATH] = L"";
    const DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH, buffer, nullptr);
    const DWORD error = length == 0 ? ::GetLastError() : ERROR_SUCCESS;
    if (length >= MAX_PATH || error == ERROR_FILENAME_EXCED_RANGE) return false;
    if (length == 0) {
        why = "cannot make a full path of it (error " + std::to_string(error) + ")";
        return false;
    }
    full.assign(buffer, length);
    return true;
}

// A FILETIME (100 ns since 1601-01-01 UTC) in seconds since 1970-01-01 UTC.
inline std::int64_t UnixSeconds(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600LL;
}

// Which file a handle is open on: its volume and its file index.
inline std::string FileIdentity(const BY_HANDLE_FILE_INFORMATION& info) {
    const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

}  // namespace tools
