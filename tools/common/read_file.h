#pragma once
// How the tools read the file they are given: once, at most `limit` bytes,
// and only a regular file. Everything a tool says about the file comes from
// this one read. A folder, a device or pipe, a path that does not fit the
// platform's paths (on Windows MAX_PATH characters or more, in full) and a
// read that fails part-way are refused with a reason, never read as an empty
// or a shorter file.
#include <cstddef>
#include <string>

namespace tools {

// True with the file's first bytes (all of them when there are at most
// `limit`); false with `why` when the file cannot be read.
bool ReadFileOnce(const std::string& path, std::size_t limit, std::string& bytes, std::string& why);

}  // namespace tools
