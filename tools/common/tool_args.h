#pragma once
// What the tools share about their command lines: the version text and the
// way a usage error is reported.
#include <optional>
#include <ostream>
#include <string>

namespace tools {

// The version the programs' version resources carry, given by the build.
const char* ToolVersion();

// Exit status of a command line that cannot be run (unknown option, missing
// operand): the same as "errors" or "nothing readable".
constexpr int kUsageExit = 2;

inline int UsageError(std::ostream& err, const std::string& program, const std::string& message) {
    err << program << ": " << message << "\n"
        << "Try '" << program << " --help'.\n";
    return kUsageExit;
}

// The options every tool answers the same way and then ends with 0:
// --help prints `usage`, --version the program's name and version. Nothing
// for any other argument.
inline std::optional<int> StandardOption(const std::string& arg, std::ostream& out, const char* program,
                                         const char* usage) {
    if (arg == "--help") {
        out << usage;
        return 0;
    }
    if (arg == "--version") {
        out << program << " " << ToolVersion() << "\n";
        return 0;
    }
    return std::nullopt;
}

}  // namespace tools
