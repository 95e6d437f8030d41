/*
 * Replaces a report through a temporary file in the same folder. WriteFileWhole first looks at the
 * target and refuses what it must not replace, then creates the temporary file, sets its mode, has
 * WriteAll fill and flush it, and renames it over the target. A failure returns false with the
 * reason in `why`, and one after the creation also removes the temporary file.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_fd.h"
#include "write_file.h"

namespace tools {

namespace {

bool WriteAll(int fd, const std::string& text, std::string& why) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal that arrives before a byte is written is no failure: the same part is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as EIO; going on could loop for
            // ever.
            why = Reason("cannot write the new report", n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        why = Reason("cannot flush the new report", errno);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileWhole(const std::string& path, const std::string& text, const std::string& notOver,
                    std::string& why) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        why = "names a folder, not a file";
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            why = "is a link: a report is never written through one";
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
        // Device and inode name the file itself, so another hard link to the result file is caught
        // too.
        if (!notOver.empty() &&
            std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) == notOver) {
            why = "is the result file being read: the report would destroy it";
            return false;
        }
    } else if (errno != ENOENT) {
        why = Reason("cannot look at the file", errno);
        return false;
    }

    // "out/a.xml" gives "out/.a.xml.XXXXXX": rename cannot cross file systems, so the new file
    // starts in the target's folder.
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        why = Reason("cannot create a new file in its folder", errno);
        return false;
    }
    bool written = false;
    {
        const UniqueFd file(fd);
        // mkstemp makes the file for its owner only; a report is read as any
        // file this user makes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // A umask can only be read by setting it, hence the two calls; a mask of 022 gives mode
        // 0644 here.
        if (::fchmod(file.Get(), 0666 & ~mask) != 0)
            why = Reason("cannot set the new report's mode", errno);
        else
            written = WriteAll(file.Get(), text, why);
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        why = Reason("cannot put the new report in its place", errno);
        written = false;
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace tools
