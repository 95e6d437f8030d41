#pragma once
// orvanta-result: reads what an Orvanta run recorded (the result file, or the
// registry values on Windows) and says it in words, as JSON or as a JUnit
// report. Portable; the registry and the machine's name come from each
// platform's main. Texts are UTF-8 throughout (the Windows main takes its
// arguments as UTF-16).
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "outcome_reader.h"
#include "tools/common/registry_view.h"
#include "orvanta/core/result_outputs.h"

namespace orvanta_result {

class ResultValues {
public:
    virtual ~ResultValues() = default;
    // False when this platform has no registry (`why` says so).
    virtual bool Available(std::string& why) const = 0;
    // The view the values are read in (asked only when Available).
    virtual tools::RegistryView View() const = 0;
    // Reads the named values of `subkey` below `root`, in order; nothing for
    // a missing value; `lastWrite` the key's last write time (seconds since
    // 1970-01-01 UTC) when the platform tells it. False, with `why`, when
    // the key cannot be opened.
    virtual bool Read(orvanta::RegistryRoot root, const std::string& subkey,
                      const std::vector<std::string>& names,
                      std::vector<std::optional<RegistryValueRead>>& values,
                      std::optional<std::int64_t>& lastWrite, std::string& why) = 0;
};

// The exit statuses besides those of RecordedState (0 to 5).
constexpr int kExitUsage = 64;             // a command line that cannot be run (EX_USAGE)
constexpr int kExitReportNotWritten = 73;  // the --junit report cannot be written (EX_CANTCREAT)

// Runs the tool on `args` (without the program name); `hostName` is this
// machine's name (empty when unknown). Returns the exit status: the state
// read (RecordedState), kExitUsage or kExitReportNotWritten.
int Run(const std::vector<std::string>& args, ResultValues& registry, const std::string& hostName,
        std::ostream& out, std::ostream& err);

}  // namespace orvanta_result
