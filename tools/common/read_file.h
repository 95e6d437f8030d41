#pragma once
// How the tools read the file they are given: once, at most `limit` bytes,
// and only a regular file. Everything a tool says about the file comes from
// this one read. A folder, a device or pipe, a path that does not fit the
// platform's paths (on Windows MAX_PATH characters or more, in full) and a
// read that fails part-way are refused with a reason, never read as an empty
// or a shorter file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

// What the open file itself says, from the handle that was read (so of the
// very file read, whatever its name means a moment later).
struct FileFacts {
    // Its last write, in seconds since 1970-01-01 00:00 UTC.
    std::int64_t modified = 0;
    // Which file it is: equal texts, the same file (the same device and
    // inode, or volume and file index), whatever names lead to it.
    std::string identity;
};

// True with the file's first bytes (all of them when there are at most
// `limit`); false with `why` when the file cannot be read. `path` is in the
// system's ANSI code page on Windows (as lumbrix-check and the programs take
// their paths); `facts`, when given, is filled on success.
bool ReadFileOnce(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                  FileFacts* facts = nullptr);

// The same for a path in UTF-8 (on Linux the very same function: paths there
// are bytes).
bool ReadFileOnceUtf8(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                      FileFacts* facts = nullptr);

}  // namespace tools
