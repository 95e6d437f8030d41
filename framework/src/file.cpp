#include "framework/file.h"

BOOL CFile::Open(const char* path, UINT flags) {
    Close();
    const DWORD access = (flags & modeReadWrite) ? (GENERIC_READ | GENERIC_WRITE)
                         : (flags & modeWrite)   ? GENERIC_WRITE
                                                 : GENERIC_READ;
    const UINT shareFlags = flags & (shareExclusive | shareDenyWrite | shareDenyNone);
    const DWORD share = shareFlags == shareDenyNone    ? (FILE_SHARE_READ | FILE_SHARE_WRITE)
                        : shareFlags == shareDenyWrite ? FILE_SHARE_READ
                                                       : 0;
    const DWORD disposition = (flags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
    m_hFile = ::CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_hFile != INVALID_HANDLE_VALUE;
}

BOOL CFile::Write(const void* data, UINT count) {
    if (!IsOpen()) return FALSE;
    DWORD written = 0;
    return ::WriteFile(m_hFile, data, count, &written, nullptr) && written == count;
}

void CFile::Close() {
    if (IsOpen()) {
        ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}
