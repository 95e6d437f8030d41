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
    m_file = common::win32::AdoptFile(::CreateFileA(path, access, share, nullptr, disposition,
                                                    FILE_ATTRIBUTE_NORMAL | common::win32::kIdentifyOnly,
                                                    nullptr));
    return IsOpen();
}

BOOL CFile::Write(const void* data, UINT count) {
    if (!IsOpen()) return FALSE;
    DWORD written = 0;
    return ::WriteFile(m_file.Get(), data, count, &written, nullptr) && written == count;
}

void CFile::Close() { m_file.Reset(); }
