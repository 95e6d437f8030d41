#include "orvanta_result.h"

#include <fstream>

#include "json_writer.h"
#include "junit_report.h"
#include "read_file.h"
#include "run_settings.h"
#include "tool_args.h"

namespace orvanta_result {

namespace {

constexpr char kProgram[] = "orvanta-result";

constexpr char kUsage[] =
    "Usage: orvanta-result [--json] [--junit FILE] (--file PATH | --registry ROOT\\key)\n"
    "Reads what an Orvanta run recorded and says it in words (or as JSON with --json).\n"
    "  --file PATH          the result file given to Orvanta with /F (28 bytes)\n"
    "  --registry ROOT\\key  the root and key given to Orvanta with /R (Windows only);\n"
    "                       the values are read below "
    "ROOT\\key\\HostBasedModemData\\Parameters\\PropPage\\TestApp\n"
    "                       in the registry view of the Orvanta.exe of the same build\n"
    "                       (this tool's first line says which)\n"
    "  --json               one JSON object instead of words\n"
    "  --junit FILE         also write the outcome to FILE as JUnit XML: one test case\n"
    "                       per test, a problem as a failure, no outcome as errors\n"
    "  --help, --version\n"
    "Exit status: 0 every executed test successful, 1 a test reported a problem, could not\n"
    "start or no driver was found, 2 the run has not finished or nothing readable (or the\n"
    "--junit file cannot be written).\n";

// Reads the first bytes of the file, once; only kResultFileBytes are ever
// needed, so a file of any size costs no more than that. A file that cannot
// be read (a folder, a read error) is unreadable, never a short file.
ReadOutcome ReadFromFile(const std::string& path) {
    std::string bytes;
    std::string why;
    if (!tools::ReadFileOnce(path, orvanta::kResultFileBytes, bytes, why)) {
        ReadOutcome read;
        read.problem = why;
        return read;
    }
    return DecodeResultFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

ReadOutcome ReadFromRegistry(const std::string& rootAndKey, ResultValues& registry) {
    ReadOutcome read;
    // The same key Orvanta writes: what /R was given, with the fixed suffix.
    const auto path = orvanta::ParseResultKeyPath(rootAndKey + orvanta::kResultKeySuffix);
    if (!path) {
        read.problem = "'" + rootAndKey +
                       "' does not start with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or "
                       "HKEY_USERS and a backslash (written exactly so)";
        return read;
    }
    const std::vector<std::string> names = ResultValueNames();
    std::vector<std::optional<RegistryValueRead>> values;
    std::string why;
    if (!registry.Read(path->root, path->subkey, names, values, why)) {
        read.problem = why;
        return read;
    }
    return DecodeResultValues(values);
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
                   const ReadOutcome& read, RecordedState state) {
    tools::JsonWriter json;
    json.BeginObject();
    json.Key("source").String(source);
    json.Key("registry_view");
    if (view)
        tools::WriteRegistryView(json, *view);
    else
        json.Null();
    json.Key("state").String(StateName(state, read));
    json.Key("exit_status").Int(static_cast<int>(state));
    if (read.problem.empty())
        json.Key("problem").Null();
    else
        json.Key("problem").String(read.problem);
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

// Writes the report to `path` (created or replaced); false, said on `err`,
// when it cannot be written whole.
bool WriteJunit(const std::string& path, const std::string& xml, std::ostream& err) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << xml;
    file.close();
    if (!file) {
        err << kProgram << ": " << path << ": the JUnit report cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

const char* StateName(RecordedState state, const ReadOutcome& read) {
    if (state == RecordedState::NotReadable) return read.run ? "running" : "unreadable";
    return state == RecordedState::AllSuccessful ? "successful" : "problem";
}

int Run(const std::vector<std::string>& args, ResultValues& registry, std::ostream& out, std::ostream& err) {
    bool asJson = false;
    std::optional<std::string> junit;
    std::optional<std::string> file;
    std::optional<std::string> key;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const auto status = tools::StandardOption(arg, out, kProgram, kUsage)) return *status;
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--junit") {
            if (i + 1 >= args.size()) return tools::UsageError(err, kProgram, arg + " needs a value");
            if (junit) return tools::UsageError(err, kProgram, "give --junit once");
            junit = args[++i];
        } else if (arg == "--file" || arg == "--registry") {
            if (i + 1 >= args.size()) return tools::UsageError(err, kProgram, arg + " needs a value");
            if (file || key)
                return tools::UsageError(err, kProgram, "give one of --file and --registry, once");
            (arg == "--file" ? file : key) = args[++i];
        } else {
            return tools::UsageError(err, kProgram, "unknown argument '" + arg + "'");
        }
    }
    if (!file && !key) return tools::UsageError(err, kProgram, "give --file PATH or --registry ROOT\\key");

    std::string why;
    if (key && !registry.Available(why)) {
        err << kProgram << ": " << why << "\n";
        return static_cast<int>(RecordedState::NotReadable);
    }
    const ReadOutcome read = file ? ReadFromFile(*file) : ReadFromRegistry(*key, registry);
    const RecordedState state = StateOf(read);
    const std::string source = file ? *file : *key + orvanta::kResultKeySuffix;
    std::optional<tools::RegistryView> view;
    if (key) view = registry.View();

    if (asJson) {
        out << ToJson(source, view, read, state) << "\n";
    } else {
        if (view) out << tools::RegistryViewLine(*view, "Orvanta") << "\n";
        if (!read.run) err << kProgram << ": " << source << ": " << read.problem << "\n";
        if (read.run) {
            for (const std::string& line : DescribeRun(read)) out << line << "\n";
        }
    }
    if (junit && !WriteJunit(*junit, JunitReport(source, view, read, state), err))
        return static_cast<int>(RecordedState::NotReadable);
    return static_cast<int>(state);
}

}  // namespace orvanta_result
