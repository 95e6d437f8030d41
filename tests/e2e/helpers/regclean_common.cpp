#include "regclean_common.h"

#include <cstdio>
#include <string_view>

#include "common/bounded_text.h"
#include "lumbrix/win32/profile_reader_win32.h"
#include "lumbrix/core/reg_cleaner.h"
#include "lumbrix/win32/registry_win32.h"

namespace regclean {

bool CreateKey(HKEY parent, const std::string& path, HKEY* out) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    if (out != nullptr) {
        *out = key;
    } else {
        RegCloseKey(key);
    }
    return true;
}

bool SetBytes(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

void DeleteLeavesBackwards(HKEY key) {
    DWORD count = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = count; i-- > 0;) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            RegDeleteKeyA(key, name);
    }
}

bool TempFilePath(const char* name, char (&path)[MAX_PATH]) {
    path[0] = '\0';
    const DWORD length = GetTempPathA(MAX_PATH, path);
    if (length == 0 || length >= MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    return common::CopyToField(path, std::string_view(path, length), common::IfTooLong::Empty, name);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool WriteText(const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

int Clean(const char* iniPath) {
    lumbrix::win32::Win32Registry registry;
    lumbrix::win32::Win32ProfileReader profile;
    lumbrix::CRegCleaner cleaner(registry, profile);
    cleaner.CleanRegistry(iniPath);
    // The calls as the bound counts them, for a test to hold the dry run's against.
    std::printf("calls=%lu bound_reached=%d\n", static_cast<unsigned long>(cleaner.Bound().Made()),
                cleaner.Bound().Reached() ? 1 : 0);
    return 0;
}

}  // namespace regclean
