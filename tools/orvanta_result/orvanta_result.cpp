#include "orvanta_result.h"

#include "tools/common/json_writer.h"
#include "junit_report.h"
#include "tools/common/read_file.h"
#include "orvanta/core/run_settings.h"
#include "tools/common/tool_args.h"
#include "tools/common/write_file.h"

namespace orvanta_result {

namespace {

constexpr char kProgram[] = "orvanta-result";

// A machine name longer than this is a mistake, not a name.
constexpr std::size_t kMachineNameMax = 255;

constexpr char kUsage[] =
    "Usage: orvanta-result [--json] [--junit FILE [--machine NAME]] (--file PATH | --registry ROOT\\key)\n"
    "Reads what an Orvanta run recorded and says it in words (or as JSON with --json).\n"
    "  --file PATH          the result file given to Orvanta with /F (28 bytes)\n"
    "  --registry ROOT\\key  the root and key given to Orvanta with /R (Windows only);\n"
    "                       the values are read below "
    "ROOT\\key\\HostBasedModemData\\Parameters\\PropPage\\TestApp\n"
    "                       in the registry view of the Orvanta.exe of the same build\n"
    "                       (this tool's first line says which)\n"
    "  --json               one JSON object instead of words\n"
    "  --junit FILE         also write the outcome to FILE as JUnit XML: one test case\n"
    "                       per test, a problem as a failure, no outcome as errors;\n"
    "                       FILE is replaced whole (never through a link, never the\n"
    "                       result file read)\n"
    "  --machine NAME       the machine the outcome is of, in the JUnit suite's and\n"
    "                       cases' names and its hostname (default: this computer's\n"
    "                       name), so that merged reports of many machines stay apart\n"
    "  --help, --version\n"
    "Exit status: 0 every executed test successful, 1 a test reported a problem with the\n"
    "graphic card, 2 the run has not finished or nothing readable, 3 the driver could not\n"
    "tell (and no test reported a problem), 4 no driver was found, 5 the driver refused to\n"
    "start a test (and no test reported a problem), 64 a usage mistake, 73 the --junit\n"
    "report cannot be written.\n";

// What was read, with where it comes from and when it was recorded.
struct Reading {
    ReadOutcome read;
    std::string identity;  // of the result file read (FileFacts), else empty
    std::optional<std::int64_t> recorded;
    std::string recordedFrom;
};

// Reads the first bytes of the file, once; only kResultFileBytes are ever
// needed, so a file of any size costs no more than that. A file that cannot
// be read (a folder, a read error) is unreadable, never a short file. The
// outcome records no time: Orvanta writes the file last, so its last write
// is when the outcome was recorded.
Reading ReadFromFile(const std::string& path) {
    Reading reading;
    std::string bytes;
    std::string why;
    tools::FileFacts facts;
    if (!tools::ReadFileOnceUtf8(path, orvanta::kResultFileBytes, bytes, why, &facts)) {
        reading.read.problem = why;
        reading.recordedFrom = "none: the result file was not read";
        return reading;
    }
    reading.identity = facts.identity;
    reading.recorded = facts.modified;
    reading.recordedFrom = "the result file's last modification";
    reading.read = DecodeResultFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return reading;
}

// The values hold no time either: the key's last write time is when Orvanta
// last wrote a value there, its running mark last.
Reading ReadFromRegistry(const std::string& rootAndKey, ResultValues& registry) {
    Reading reading;
    reading.recordedFrom = "none: the result key was not read";
    // The same key Orvanta writes: what /R was given, with the fixed suffix.
    const auto path = orvanta::ParseResultKeyPath(rootAndKey + orvanta::kResultKeySuffix);
    if (!path) {
        reading.read.problem =
            "'" + rootAndKey +
            "' does not start with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE "
            "or HKEY_USERS and a backslash (written exactly so)";
        return reading;
    }
    const std::vector<std::string> names = ResultValueNames();
    std::vector<std::optional<RegistryValueRead>> values;
    std::string why;
    if (!registry.Read(path->root, path->subkey, names, values, reading.recorded, why)) {
        reading.read.problem = why;
        reading.recorded.reset();
        return reading;
    }
    reading.recordedFrom =
        reading.recorded ? "the result key's last write time" : "none: the registry tells no time";
    reading.read = DecodeResultValues(values);
    return reading;
}

void WriteTest(tools::JsonWriter& json, const char* name, std::int32_t flag, std::int32_t verdict) {
    json.Key(name).BeginObject();
    json.Key("flag").Int(flag).Key("flag_text").String(FlagWords(flag));
    json.Key("verdict").Int(verdict);
    json.Key("verdict_text").String(flag == orvanta::kFlagExecuted ? VerdictWords(verdict) : "");
    json.Key("text").String(DescribeTest(flag, verdict));
    json.EndObject();
}

std::string ToJson(const std::string& source, const std::optional<tools::RegistryView>& view,
                   const Reading& reading) {
    const ReadOutcome& read = reading.read;
    tools::JsonWriter json(tools::TextEncoding::Utf8);
    json.BeginObject();
    json.Key("source").String(source);
    json.Key("registry_view");
    if (view)
        tools::WriteRegistryView(json, *view);
    else
        json.Null();
    json.Key("state").String(StateName(read));
    json.Key("exit_status").Int(static_cast<int>(StateOf(read)));
    // Why there is no outcome: null exactly when a finished run's outcome was read.
    if (read.problem.empty())
        json.Key("reason").Null();
    else
        json.Key("reason").String(read.problem);
    json.Key("recorded");
    if (reading.recorded)
        json.String(IsoUtc(*reading.recorded) + "Z");
    else
        json.Null();
    json.Key("recorded_from").String(reading.recordedFrom);
    if (read.run) {
        json.Key("running").Int(read.run->running);
    } else {
        json.Key("running").Null();
    }
    if (read.run && read.run->running == 1) {
        const orvanta::TestOutcomeRecord& o = read.run->outcome;
        json.Key("tests").BeginObject();
        WriteTest(json, "scroll", o.nScrollFlag, o.nScrollResult);
        WriteTest(json, "move", o.nMoveFlag, o.nMoveResult);
        WriteTest(json, "nothing", o.nNothingFlag, o.nNothingResult);
        json.EndObject();
    } else {
        json.Key("tests").Null();
    }
    json.EndObject();
    return json.Text();
}

int UsageMistake(std::ostream& err, const std::string& message) {
    tools::UsageError(err, kProgram, message);
    return kExitUsage;
}

}  // namespace

int Run(const std::vector<std::string>& args, ResultValues& registry, const std::string& hostName,
        std::ostream& out, std::ostream& err) {
    bool asJson = false;
    std::optional<std::string> junit;
    std::optional<std::string> machine;
    std::optional<std::string> file;
    std::optional<std::string> key;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const auto status = tools::StandardOption(arg, out, kProgram, kUsage)) return *status;
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--junit" || arg == "--machine") {
            if (i + 1 >= args.size()) return UsageMistake(err, arg + " needs a value");
            std::optional<std::string>& value = arg == "--junit" ? junit : machine;
            if (value) return UsageMistake(err, "give " + arg + " once");
            value = args[++i];
        } else if (arg == "--file" || arg == "--registry") {
            if (i + 1 >= args.size()) return UsageMistake(err, arg + " needs a value");
            if (file || key) return UsageMistake(err, "give one of --file and --registry, once");
            (arg == "--file" ? file : key) = args[++i];
        } else {
            return UsageMistake(err, "unknown argument '" + arg + "'");
        }
    }
    if (!file && !key) return UsageMistake(err, "give --file PATH or --registry ROOT\\key");
    if (machine && !junit)
        return UsageMistake(err, "--machine names the machine in the --junit report: give --junit FILE");
    if (machine && (machine->empty() || machine->size() > kMachineNameMax))
        return UsageMistake(err,
                            "--machine takes a name of 1 to " + std::to_string(kMachineNameMax) + " bytes");
    if (junit && file && *junit == *file)
        return UsageMistake(err,
                            "--junit and --file name the same file: the report would destroy the result");

    std::string why;
    if (key && !registry.Available(why)) {
        err << kProgram << ": " << why << "\n";
        return static_cast<int>(RecordedState::NoOutcome);
    }
    const Reading reading = file ? ReadFromFile(*file) : ReadFromRegistry(*key, registry);
    const ReadOutcome& read = reading.read;
    const RecordedState state = StateOf(read);
    const std::string source = file ? *file : *key + orvanta::kResultKeySuffix;
    std::optional<tools::RegistryView> view;
    if (key) view = registry.View();

    if (asJson) {
        out << ToJson(source, view, reading) << "\n";
    } else {
        if (view) out << tools::RegistryViewLine(*view, "Orvanta") << "\n";
        if (!read.run) err << kProgram << ": " << source << ": " << read.problem << "\n";
        if (read.run) {
            for (const std::string& line : DescribeRun(read)) out << line << "\n";
        }
    }
    if (junit) {
        JunitFacts facts;
        facts.source = source;
        facts.view = view;
        facts.machine = machine ? *machine : hostName;
        facts.hostName = machine ? *machine : hostName;
        facts.recorded = reading.recorded;
        facts.recordedFrom = reading.recordedFrom;
        if (!tools::WriteFileWhole(*junit, JunitReport(facts, read), reading.identity, why)) {
            err << kProgram << ": " << *junit << ": the JUnit report cannot be written: " << why << "\n";
            return kExitReportNotWritten;
        }
    }
    return static_cast<int>(state);
}

}  // namespace orvanta_result
