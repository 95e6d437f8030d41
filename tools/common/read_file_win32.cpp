#include <algorithm>

#include <windows.h>

#include "common/win32/unique_file_handle.h"
#include "read_file.h"

namespace tools {

namespace {

std::string Reason(const char* what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

}  // namespace

bool ReadFileOnce(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) {
    bytes.clear();
    // The full path, or nothing: a path that does not fit is refused, never
    // shortened or looked up elsewhere.
    char full[MAX_PATH] = "";
    const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // Too long shows either as the size it would need or, on some systems, as
    // ERROR_FILENAME_EXCED_RANGE.
    const DWORD error = length == 0 ? ::GetLastError() : ERROR_SUCCESS;
    if (length >= MAX_PATH || error == ERROR_FILENAME_EXCED_RANGE) {
        why = "its full path is " + std::to_string(MAX_PATH) +
              " characters long or longer (MAX_PATH): such a path is not read";
        return false;
    }
    if (length == 0) {
        why = Reason("cannot make a full path of it", error);
        return false;
    }
    const common::win32::UniqueFileHandle file = common::win32::AdoptFile(
        ::CreateFileA(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | common::win32::kIdentifyOnly, nullptr));
    if (!file.Owns()) {
        const DWORD openError = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesA(full);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            why = "is a folder, not a file";
        else
            why = Reason("cannot open the file", openError);
        return false;
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        why = "is not a file on a disk (a device or pipe)";
        return false;
    }
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(limit - got, 1u << 20));
        DWORD n = 0;
        if (!::ReadFile(file.Get(), bytes.data() + got, ask, &n, nullptr)) {
            bytes.clear();
            why = Reason("cannot read the file", ::GetLastError());
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

}  // namespace tools
