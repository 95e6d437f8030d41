#pragma once
// What the tools share about their command lines: the version text and the
// way a usage error is reported.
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

}  // namespace tools
