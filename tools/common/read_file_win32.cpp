#include <algorithm>

#include <windows.h>

#include "common/win32/unique_file_handle.h"
#include "read_file.h"
#include "wide_path_win32.h"

namespace tools {

namespace {

std::string Reason(const char* what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

std::string TooLong() {
    return "its full path is " + std::to_string(MAX_PATH) +
           " characters long or longer (MAX_PATH): such a path is not read";
}

// The file's facts from its open handle: its last write and its identity.
void FactsOf(HANDLE file, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return;
    facts.modified = UnixSeconds(info.ftLastWriteTime);
    facts.identity = FileIdentity(info);
}

// What both ways in share once the file is open (or not): the same checks,
// the same one read.
bool ReadOpened(HANDLE opened, bool isFolder, DWORD openError, std::size_t limit, std::string& bytes,
                std::string& why, FileFacts* facts) {
    const common::win32::UniqueFileHandle file = common::win32::AdoptFile(opened);
    if (!file.Owns()) {
        why = isFolder ? "is a folder, not a file" : Reason("cannot open the file", openError);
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
    if (facts) FactsOf(file.Get(), *facts);
    return true;
}

}  // namespace

bool ReadFileOnce(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                  FileFacts* facts) {
    bytes.clear();
    // The full path, or nothing: a path that does not fit is refused, never
    // shortened or looked up elsewhere.
    char full[MAX_PATH] = "";
    const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // Too long shows either as the size it would need or, on some systems, as
    // ERROR_FILENAME_EXCED_RANGE.
    const DWORD error = length == 0 ? ::GetLastError() : ERROR_SUCCESS;
    if (length >= MAX_PATH || error == ERROR_FILENAME_EXCED_RANGE) {
        why = TooLong();
        return false;
    }
    if (length == 0) {
        why = Reason("cannot make a full path of it", error);
        return false;
    }
    const HANDLE opened =
        ::CreateFileA(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | common::win32::kIdentifyOnly, nullptr);
    const DWORD openError = ::GetLastError();
    const DWORD attributes = opened == INVALID_HANDLE_VALUE ? ::GetFileAttributesA(full) : 0;
    return ReadOpened(opened,
                      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                      openError, limit, bytes, why, facts);
}

bool ReadFileOnceUtf8(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                      FileFacts* facts) {
    bytes.clear();
    std::wstring full;
    if (!FullWidePath(path, full, why)) {
        if (why.empty()) why = TooLong();
        return false;
    }
    const HANDLE opened =
        ::CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | common::win32::kIdentifyOnly, nullptr);
    const DWORD openError = ::GetLastError();
    const DWORD attributes = opened == INVALID_HANDLE_VALUE ? ::GetFileAttributesW(full.c_str()) : 0;
    return ReadOpened(opened,
                      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                      openError, limit, bytes, why, facts);
}

}  // namespace tools
