#pragma once
// What the tools' POSIX file code shares: a descriptor closed by its holder,
// and a failure said with the system's own words.
#include <cstring>
#include <string>

#include <unistd.h>

#include "common/unique_handle.h"

namespace tools {

struct FdCloser {
    void operator()(int fd) const { ::close(fd); }
};
using UniqueFd = common::UniqueHandle<int, FdCloser>;

inline std::string Reason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace tools
