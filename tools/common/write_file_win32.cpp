/*
 * Puts a report in place by way of a temporary file beside it. WriteFileWhole makes the path full,
 * refuses a link, a folder or the file named by `notOver`, and creates a temporary file under a
 * name not yet taken. WriteAll fills and flushes that file, which must then be closed before it
 * can be moved over the report. A failure along the way leaves its reason in `why`, and the
 * temporary file is deleted if the write or the move failed.
 */
#include <algorithm>

#include <windows.h>

#include "common/win32/unique_file_handle.h"
#include "wide_path_win32.h"
#include "write_file.h"

namespace tools {

namespace {

std::string Reason(const char* what, DWORD error) {
    return std::string(what) + " (error " + std::to_string(error) + ")";
}

// The identity of what is at `full` now, the name itself (a link is not
// followed); empty when nothing is there or it cannot be opened to ask.
std::string IdentityAt(const std::wstring& full) {
    // No access right is needed to ask for the identity, so 0 is requested; without
    // FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const common::win32::UniqueFileHandle file = common::win32::AdoptFile(::CreateFileW(
        full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | common::win32::kIdentifyOnly, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Owns() || !::GetFileInformationByHandle(file.Get(), &info)) return {};
    return FileIdentity(info);
}

bool WriteAll(HANDLE file, const std::string& text, std::string& why) {
    std::size_t done = 0;
    while (done < text.size()) {
        // WriteFile counts in a DWORD, which a size_t may not fit, so at most 1 MiB goes out at a
        // time: 2.5 MiB is asked for as 1, 1 and 0.5 MiB.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD n = 0;
        if (!::WriteFile(file, text.data() + done, ask, &n, nullptr) || n == 0) {
            why = Reason("cannot write the new report", ::GetLastError());
            return false;
        }
        done += n;
    }
    if (!::FlushFileBuffers(file)) {
        why = Reason("cannot flush the new report", ::GetLastError());
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileWhole(const std::string& path, const std::string& text, const std::string& notOver,
                    std::string& why) {
    std::wstring full;
    if (!FullWidePath(path, full, why)) {
        // FullWidePath leaves `why` empty for one refusal only, the path that is too long.
        if (why.empty())
            why = "its full path is " + std::to_string(MAX_PATH) +
                  " characters long or longer (MAX_PATH): such a path is not written";
        return false;
    }
    const std::size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == full.size()) {
        why = "names a folder, not a file";
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            why = "is a link: a report is never written through one";
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            why = "is a folder, not a file";
            return false;
        }
        if (!notOver.empty() && IdentityAt(full) == notOver) {
            why = "is the result file being read: the report would destroy it";
            return false;
        }
    }

    // A new name beside the report, created exclusively (CREATE_NEW opens
    // nothing that is already there, a link included).
    const std::wstring stem = full.substr(0, slash + 1) + L"." + full.substr(slash + 1) + L"." +
                              std::to_wstring(::GetCurrentProcessId()) + L".";
    std::wstring temporary;
    common::win32::UniqueFileHandle file;
    DWORD error = ERROR_SUCCESS;
    // A name already taken is followed by another with a new number, up to 16 in all; a different
    // error, such as a missing folder, would likely meet each name and ends the loop.
    for (int attempt = 0; attempt < 16 && !file.Owns(); ++attempt) {
        temporary = stem + std::to_wstring(::GetTickCount() + static_cast<DWORD>(attempt)) + L".tmp";
        file = common::win32::AdoptFile(
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | common::win32::kIdentifyOnly, nullptr));
        error = ::GetLastError();
        if (!file.Owns() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (!file.Owns()) {
        why = Reason("cannot create a new file in its folder", error);
        return false;
    }
    bool written = WriteAll(file.Get(), text, why);
    // The file was opened with share mode 0, so neither the move nor the delete below could work
    // while this handle is open.
    file.Reset();
    if (written &&
        !::MoveFileExW(temporary.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = Reason("cannot put the new report in its place", ::GetLastError());
        written = false;
    }
    if (!written) ::DeleteFileW(temporary.c_str());
    return written;
}

}  // namespace tools
