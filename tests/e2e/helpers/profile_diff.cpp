// profile_diff.exe FILE QUERIES: reads FILE through the platform's profile
// functions (Lumbrix's Win32 adapter) and through the portable reader of
// lumbrix-check, and prints one line per query of QUERIES:
//   S<TAB>section<TAB>key<TAB>default<TAB>size   a text read
//   I<TAB>section<TAB>key<TAB>default            an integer read
// as "=<TAB>hex" when both agree, "!<TAB>platform hex<TAB>portable hex" when
// they do not. Exit status 0 when every query agreed, 1 otherwise, 2 on misuse.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lumbrix/win32/profile_reader_win32.h"
#include "tools/lumbrix_analysis/profile_text.h"

namespace {

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: profile_diff FILE QUERIES\n");
        return 2;
    }
    char full[MAX_PATH] = "";
    const DWORD length = ::GetFullPathNameA(argv[1], MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return 2;
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    lumbrix_analysis::ProfileTextReader portable;
    portable.AddFile(full, lumbrix_analysis::ProfileText(bytes.str()));
    lumbrix::win32::Win32ProfileReader platform;

    std::ifstream queries(argv[2], std::ios::binary);
    std::string line;
    int status = 0;
    while (std::getline(queries, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> q = Split(line);
        std::string a, b;
        if (q.size() == 5 && q[0] == "S") {
            const std::size_t size = std::stoul(q[4]);
            a = platform.GetString(full, q[1], q[2], q[3], size);
            b = portable.GetString(full, q[1], q[2], q[3], size);
        } else if (q.size() == 4 && q[0] == "I") {
            const auto def = static_cast<std::int32_t>(std::stol(q[3]));
            a = std::to_string(platform.GetInt(full, q[1], q[2], def));
            b = std::to_string(portable.GetInt(full, q[1], q[2], def));
        } else {
            std::fprintf(stderr, "bad query: %s\n", line.c_str());
            return 2;
        }
        if (a == b) {
            std::printf("=\t%s\n", Hex(a).c_str());
        } else {
            std::printf("!\t%s\t%s\n", Hex(a).c_str(), Hex(b).c_str());
            status = 1;
        }
    }
    return status;
}
