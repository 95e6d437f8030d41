#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_fd.h"
#include "read_file.h"

namespace tools {

bool ReadFileOnce(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                  FileFacts* facts) {
    bytes.clear();
    // Non-blocking, so that a pipe without a writer cannot hold the open; it
    // is refused below as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = Reason("cannot open the file", errno);
        return false;
    }
    const UniqueFd file(fd);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        why = Reason("cannot read the file", errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        why = "is a folder, not a file";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "is not a regular file (a device, pipe or socket)";
        return false;
    }
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(file.Get(), bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            why = Reason("cannot read the file", errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (facts) {
        facts->modified = static_cast<std::int64_t>(status.st_mtime);
        facts->identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    }
    return true;
}

bool ReadFileOnceUtf8(const std::string& path, std::size_t limit, std::string& bytes, std::string& why,
                      FileFacts* facts) {
    return ReadFileOnce(path, limit, bytes, why, facts);
}

}  // namespace tools
