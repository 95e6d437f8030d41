// Orvanta's command line: arguments separated by zero bytes go through
// PrepareRunSettings. Besides the sanitizers' checks on the record (which
// sits alone in a heap block of its own size, so a write past its last field
// is caught), every text field must end inside its size and hold exactly one
// of the values given (never a cut or a mix of two), and every switch that
// asks for a value must have it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "orvanta/core/command_line.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "orvanta/core/run_settings.h"

namespace {

using fuzz::Require;

constexpr std::size_t kMaxArguments = 64;

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

bool IsOneOf(std::string_view text, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        if (text == value) return true;
    }
    return false;
}

// True when the flag `letter` (either case) is the last argument but for
// empty values: the one way to keep that switch on without a path.
bool PendingAtEnd(const std::vector<std::string>& args, char letter) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->empty()) continue;
        return it->size() == 2 && ((*it)[0] == '/' || (*it)[0] == '-') &&
               ((*it)[1] == letter || (*it)[1] == letter - 'A' + 'a');
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    std::vector<std::string> args;
    while (!input.Empty() && args.size() < kMaxArguments) args.emplace_back(input.Token('\0'));

    // Values as ParseArguments sees them: anything that does not start with '/' or '-'.
    std::vector<std::string> values;
    std::vector<std::string> registryPaths;
    for (const std::string& arg : args) {
        if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) continue;
        values.push_back(arg);
        registryPaths.push_back(arg + orvanta::kResultKeySuffix);
    }

    auto settings = std::make_unique<orvanta::RunSettingsRecord>();
    orvanta::PrepareRunSettings(*settings, args);
    const orvanta::RunSettingsRecord& s = *settings;

    Require(Terminated(s.szDriverName), "the driver name ends inside its field");
    Require(Terminated(s.szResultFile), "the result-file path ends inside its field");
    Require(Terminated(s.szRegistryPath), "the registry path ends inside its field");

    const std::string_view driverName = common::FieldText(s.szDriverName);
    const std::string_view resultFile = common::FieldText(s.szResultFile);
    const std::string_view registryPath = common::FieldText(s.szRegistryPath);

    Require(driverName.empty() || IsOneOf(driverName, values), "the driver name is one whole value given");
    Require(resultFile.empty() || IsOneOf(resultFile, values),
            "the result-file path is one whole value given");
    Require(registryPath.empty() || IsOneOf(registryPath, registryPaths),
            "the registry path is one whole root given plus the key suffix");

    Require(!s.bDriverMissing || driverName.empty(), "a missing driver has no name");
    Require(s.bDriverMissing || IsOneOf(driverName, values), "a driver that is not missing was named");
    Require(!s.bResultFile || !resultFile.empty() || PendingAtEnd(args, 'F'), "the file output has a path");
    Require(!s.bResultRegistry || !registryPath.empty() || PendingAtEnd(args, 'R'),
            "the registry output has a key");
    Require(s.bResultWindow || s.bResultFile || s.bResultRegistry, "some output records the run");
    Require(s.bAutomatic || (s.nScrollRepeat != 0 && s.nMoveRepeat != 0),
            "manual mode never keeps a zero count");
    Require(s.nScrollRepeat != 0 || !s.bScrollTest, "a zero scroll count deselects the scroll test");
    Require(s.nMoveRepeat != 0 || !s.bMoveTest, "a zero move count deselects the move test");
    return 0;
}
