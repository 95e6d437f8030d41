#pragma once
// orvanta-result: reads what an Orvanta run recorded (the result file, or the
// registry values on Windows) and says it in words or as JSON. Portable; the
// registry is reached through a small port that each platform's main gives.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "outcome_reader.h"
#include "registry_view.h"
#include "result_outputs.h"

namespace orvanta_result {

class ResultValues {
public:
    virtual ~ResultValues() = default;
    // False when this platform has no registry (`why` says so).
    virtual bool Available(std::string& why) const = 0;
    // The view the values are read in (asked only when Available).
    virtual tools::RegistryView View() const = 0;
    // Reads the named values of `subkey` below `root`, in order; nothing for
    // a missing value. False, with `why`, when the key cannot be opened.
    virtual bool Read(orvanta::RegistryRoot root, const std::string& subkey,
                      const std::vector<std::string>& names,
                      std::vector<std::optional<RegistryValueRead>>& values, std::string& why) = 0;
};

// The state's name in the tool's outputs: successful, problem, running
// (the running mark is 0) or unreadable.
const char* StateName(RecordedState state, const ReadOutcome& read);

// Runs the tool on `args` (without the program name); returns the exit
// status: 0 every executed test successful, 1 a problem, 2 not finished or
// nothing readable (and for a command line that cannot be run, or a --junit
// file that cannot be written).
int Run(const std::vector<std::string>& args, ResultValues& registry, std::ostream& out, std::ostream& err);

}  // namespace orvanta_result
