#pragma once
// CFile: a file handle with the open modes the programs use.
#include <windows.h>

#include "common/win32/unique_file_handle.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
    };
    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Without modeCreate an existing file is opened at offset 0 and never
    // created or truncated. Meanwhile others may read and write it
    // (shareDenyNone), only read it (shareDenyWrite), or not open it at all
    // (no share flag, or shareExclusive).
    BOOL Open(const char* path, UINT flags);
    // True only when every byte was written.
    BOOL Write(const void* data, UINT count);
    void Close();
    bool IsOpen() const { return m_file.Owns(); }

private:
    common::win32::UniqueFileHandle m_file;
};
