#pragma once
// Reads at most `limit` bytes of a file (portable C++ streams).
#include <cstddef>
#include <fstream>
#include <string>

namespace lumbrix_check {

inline bool ReadFileBounded(const std::string& path, std::size_t limit, std::string& bytes,
                            std::string& why) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "cannot open the file";
        return false;
    }
    bytes.assign(limit, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

}  // namespace lumbrix_check
