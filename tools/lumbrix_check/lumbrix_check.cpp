#include "lumbrix_check.h"

#include <algorithm>
#include <memory>

#include "lumbrix/core/cleanup_bound.h"
#include "tools/lumbrix_analysis/config_check.h"
#include "tools/common/json_writer.h"
#include "tools/lumbrix_analysis/profile_text.h"
#include "record_file.h"
#include "tools/common/tool_args.h"
#include "tools/lumbrix_analysis/work_budget.h"

namespace lumbrix_check {

namespace {

constexpr char kProgram[] = "lumbrix-check";

constexpr char kUsage[] =
    "Usage: lumbrix-check [--registry] [--record FILE] [--json] [--code-page N] PATH\\Lumbrix.dat\n"
    "Reads the file as Lumbrix reads it, reports what will not do what was meant as\n"
    "  Lumbrix.dat:LINE: error|warning: text [code]\n"
    "(a comment line '; lumbrix-check: accept CODE' accepts that finding on the next line)\n"
    "and says what the file will do: the DDE commands in order, whether the group's window is\n"
    "closed, each clean-up rule, and the most calls its clean-up can make (Lumbrix stops\n"
    "deleting at 300000).\n"
    "  --registry  a dry run of the clean-up against this machine's registry (Windows only):\n"
    "              every key and value that would be deleted (the first 1000 listed, the\n"
    "              rest counted), and the calls it makes here; nothing is deleted. It reads\n"
    "              the registry view of the Lumbrix.exe of the same build, and says which\n"
    "  --record FILE  with the dry run, write what it would delete to FILE in regedit's format\n"
    "              (keys with everything below them, values with their types and data, in\n"
    "              the dry run's view), for `reg import FILE` to restore; none when it would\n"
    "              be incomplete (exit status 3)\n"
    "  --json      the same as one JSON object\n"
    "  --code-page N  read the texts in code page N as the machines that run Lumbrix will:\n"
    "              932 (Shift-JIS, two-byte characters) or a single-byte page such as 1252;\n"
    "              the default is this system's ANSI code page (single-byte on Linux)\n"
    "  --help, --version\n"
    "Exit status: 0 no findings, 1 warnings only, 2 errors (or the file cannot be read),\n"
    "3 the record (--record) not written.\n";

const char* SeverityName(lumbrix_analysis::Severity severity) {
    return severity == lumbrix_analysis::Severity::Error ? "error" : "warning";
}

// What the dry run found, and in which registry view.
struct DryRun {
    tools::RegistryView view;
    const lumbrix_analysis::DryRunRegistry* registry = nullptr;
    lumbrix_analysis::CleanupRun run;
};

std::size_t Unlisted(const lumbrix_analysis::DryRunRegistry& registry) {
    return registry.KeysDeleted() + registry.ValuesDeleted() - registry.Deletions().size();
}

void PrintWork(std::ostream& out, const lumbrix_analysis::CleanupWork& work) {
    out << "  The clean-up makes at most " << work.fixedCalls << " calls (reads of the file, registry calls)";
    if (work.walkingRules > 0)
        out << ", plus " << work.callsPerSubkey << " for each subkey of the keys that its "
            << work.walkingRules << " walking rule" << (work.walkingRules == 1 ? "" : "s") << " walk";
    out << "; Lumbrix stops deleting at " << lumbrix::kMaxCleanupCalls << " calls.\n";
}

void PrintFindings(std::ostream& out, const std::string& path, const lumbrix_analysis::ConfigReport& report) {
    for (const lumbrix_analysis::Finding& finding : report.findings) {
        out << path;
        if (finding.line > 0) out << ":" << finding.line;
        out << ": " << (finding.acceptedAt != 0 ? "accepted " : "") << SeverityName(finding.severity) << ": "
            << finding.text << " [" << finding.code << "]";
        if (finding.acceptedAt != 0) out << " (by line " << finding.acceptedAt << ")";
        out << "\n";
    }
    for (const lumbrix_analysis::UnlistedFindings& more : report.unlisted) {
        const std::size_t all = more.count + more.accepted;
        out << path << ": " << (more.count == 0 ? "accepted " : "") << (more.error ? "error" : "warning")
            << ": and " << lumbrix_analysis::Grouped(all) << " more finding" << (all == 1 ? "" : "s") << " ["
            << more.code << "], not listed";
        if (more.accepted > 0 && more.count > 0)
            out << " (" << lumbrix_analysis::Grouped(more.accepted) << " of them accepted)";
        out << "\n";
    }
}

void PrintWords(std::ostream& out, const std::string& path, const lumbrix_analysis::ConfigReport& report,
                const DryRun* dryRun) {
    PrintFindings(out, path, report);
    out << "\nWhat " << path << " will do:\n";
    const bool groupMade = report.commands.size() > 1;
    if (report.commands.empty()) out << "  No DDE command is sent: no program group is made.\n";
    if (!report.commands.empty()) out << "  DDE commands to PROGMAN, in order:\n";
    for (const std::string& command : report.commands) out << "    " << command << "\n";
    if (report.closesWindow && groupMade)
        out << "  Then the group's window, titled \"" << report.windowTitle
            << "\", is closed (DisplayFolder = 0).\n";
    else if (report.closesWindow)
        out << "  A top-level window titled \"" << report.windowTitle
            << "\" is closed if there is one (DisplayFolder is 0).\n";
    else if (groupMade)
        out << "  The group's window is left open.\n";
    if (report.rules.empty()) out << "  No registry clean-up.\n";
    for (const lumbrix_analysis::RuleSummary& rule : report.rules) out << "  Clean-up " << rule.text << "\n";
    if (report.unlistedRules > 0)
        out << "  and " << lumbrix_analysis::Grouped(report.unlistedRules) << " more clean-up rule"
            << (report.unlistedRules == 1 ? "" : "s") << ", not listed\n";
    if (!report.rules.empty() && report.work.counted) PrintWork(out, report.work);
    if (dryRun) {
        const lumbrix_analysis::DryRunRegistry& registry = *dryRun->registry;
        out << "\nDry run against this machine's registry (nothing deleted):\n";
        out << tools::RegistryViewLine(dryRun->view, "Lumbrix") << "\n";
        if (registry.Deletions().empty()) out << "  nothing would be deleted\n";
        for (const DryRunDeletion& deletion : registry.Deletions())
            out << "  would delete " << registry.Describe(deletion) << "\n";
        if (const std::size_t more = Unlisted(registry))
            out << "  and " << more << " more deletions, not listed (" << registry.KeysDeleted()
                << " keys and " << registry.ValuesDeleted() << " values in all)\n";
        out << "  The clean-up makes " << dryRun->run.calls << " calls on this registry"
            << (dryRun->run.boundReached ? ", its bound: Lumbrix stops deleting there.\n" : ".\n");
    }
}

void WriteWork(tools::JsonWriter& json, const lumbrix_analysis::CleanupWork& work) {
    json.BeginObject().Key("bound").Int(lumbrix::kMaxCleanupCalls);
    json.Key("fixed_calls").Int(static_cast<std::int64_t>(work.fixedCalls));
    json.Key("calls_per_subkey").Int(static_cast<std::int64_t>(work.callsPerSubkey));
    json.Key("walking_rules").Int(static_cast<std::int64_t>(work.walkingRules));
    json.Key("subkeys_to_bound");
    if (work.subkeysToBound)
        json.Int(static_cast<std::int64_t>(*work.subkeysToBound));
    else
        json.Null();
    json.EndObject();
}

void WriteRule(tools::JsonWriter& json, const lumbrix_analysis::RuleSummary& rule) {
    const auto textOrNull = [&json](const char* key, bool given, const std::string& text) {
        json.Key(key);
        if (given)
            json.String(text);
        else
            json.Null();
    };
    json.BeginObject().Key("number").Int(static_cast<std::int64_t>(rule.number));
    json.Key("line").Int(rule.line).Key("section").String(rule.section);
    json.Key("type").Int(rule.type).Key("type_name").String(lumbrix_analysis::DeleteTypeWord(rule.type));
    json.Key("root_key").String(rule.rootKey).Key("root_key_written").String(rule.rootKeyWritten);
    json.Key("start_key").String(rule.startKey).Key("key_path").String(rule.keyPath);
    textOrNull("parent_key", !rule.parentKey.empty(), rule.parentKey);
    textOrNull("check_sub_key", !rule.checkSubKey.empty(), rule.checkSubKey);
    json.Key("walks").Bool(rule.walks).Key("checked").Bool(rule.checked);
    textOrNull("check_item", rule.checked, rule.checkItem);
    textOrNull("check_value", rule.checked, rule.checkValue);
    json.Key("acts_on").String(rule.actsOn);
    json.Key("value_names").BeginArray();
    for (const std::string& name : rule.valueNames) json.String(name);
    json.EndArray().Key("value_names_unlisted").Int(static_cast<std::int64_t>(rule.valueNamesUnlisted));
    json.Key("deletes").BeginArray();
    for (const lumbrix_analysis::RuleSummary::Deletion& deletion : rule.deletes) {
        json.BeginObject()
            .Key("kind")
            .String(deletion.value ? "value" : "key")
            .Key("key")
            .String(deletion.key);
        if (deletion.value) json.Key("value").String(deletion.name);
        json.EndObject();
    }
    json.EndArray().Key("deletes_unlisted").Int(static_cast<std::int64_t>(rule.deletesUnlisted));
    json.Key("text").String(rule.text).EndObject();
}

void WriteDryRun(tools::JsonWriter& json, const DryRun& dryRun) {
    const lumbrix_analysis::DryRunRegistry& registry = *dryRun.registry;
    json.BeginArray();
    for (const DryRunDeletion& deletion : registry.Deletions()) {
        json.BeginObject()
            .Key("kind")
            .String(deletion.isValue ? "value" : "key")
            .Key("key")
            .String(registry.KeyPath(deletion.key));
        if (deletion.isValue) json.Key("value").String(deletion.value);
        json.EndObject();
    }
    json.EndArray();
    json.Key("dry_run_totals").BeginObject();
    json.Key("keys").Int(static_cast<std::int64_t>(registry.KeysDeleted()));
    json.Key("values").Int(static_cast<std::int64_t>(registry.ValuesDeleted()));
    json.Key("unlisted").Int(static_cast<std::int64_t>(Unlisted(registry)));
    json.Key("calls").Int(dryRun.run.calls);
    json.Key("bound_reached").Bool(dryRun.run.boundReached);
    json.EndObject();
}

// How the file was read: "read", or why it was not ("cannot_read",
// "too_large", "not_checked" when the run cannot start), with the reason.
struct ReadState {
    const char* state = "read";
    std::string reason;
};

std::string ToJson(const std::string& path, const ReadState& read, int exitStatus,
                   const lumbrix_analysis::ConfigReport& report, const DryRun* dryRun) {
    tools::JsonWriter json;
    json.BeginObject();
    json.Key("file").String(path);
    json.Key("read").BeginObject().Key("state").String(read.state).Key("reason");
    if (read.reason.empty())
        json.Null();
    else
        json.String(read.reason);
    json.EndObject();
    json.Key("exit_status").Int(exitStatus);
    json.Key("findings").BeginArray();
    for (const lumbrix_analysis::Finding& finding : report.findings) {
        json.BeginObject()
            .Key("line")
            .Int(finding.line)
            .Key("severity")
            .String(SeverityName(finding.severity))
            .Key("code")
            .String(finding.code);
        json.Key("text").String(finding.text);
        json.Key("accepted");
        if (finding.acceptedAt != 0)
            json.Int(finding.acceptedAt);
        else
            json.Null();
        json.EndObject();
    }
    json.EndArray();
    json.Key("unlisted_findings").BeginArray();
    for (const lumbrix_analysis::UnlistedFindings& more : report.unlisted) {
        json.BeginObject().Key("code").String(more.code);
        json.Key("count").Int(static_cast<std::int64_t>(more.count));
        json.Key("accepted").Int(static_cast<std::int64_t>(more.accepted));
        json.Key("severity").String(more.error ? "error" : "warning").EndObject();
    }
    json.EndArray();
    json.Key("dde_commands").BeginArray();
    for (const std::string& command : report.commands) json.String(command);
    json.EndArray();
    json.Key("closes_window").Bool(report.closesWindow);
    json.Key("window_title").String(report.windowTitle);
    json.Key("rules").BeginArray();
    for (const lumbrix_analysis::RuleSummary& rule : report.rules) WriteRule(json, rule);
    json.EndArray();
    json.Key("unlisted_rules").Int(static_cast<std::int64_t>(report.unlistedRules));
    json.Key("cleanup_work");
    if (report.work.counted)
        WriteWork(json, report.work);
    else
        json.Null();
    json.Key("registry_view");
    if (dryRun)
        tools::WriteRegistryView(json, dryRun->view);
    else
        json.Null();
    json.Key("dry_run");
    if (dryRun) {
        WriteDryRun(json, *dryRun);
    } else {
        json.Null();
        json.Key("dry_run_totals").Null();
    }
    json.EndObject();
    return json.Text();
}

}  // namespace

int Run(const std::vector<std::string>& args, Platform& platform, std::ostream& out, std::ostream& err) {
    bool asJson = false;
    bool dryRun = false;
    std::string recordPath;
    std::string path;
    const lumbrix::CodePage* codePage = &platform.CodePage();
    const lumbrix::SingleByteCodePage singleByte;
    const lumbrix::ShiftJisCodePage shiftJis;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--code-page") {
            if (i + 1 >= args.size()) return tools::UsageError(err, kProgram, "--code-page needs a number");
            const std::string& page = args[++i];
            // The double-byte pages besides 932 would need their own lead bytes.
            if (page == "932")
                codePage = &shiftJis;
            else if (page == "936" || page == "949" || page == "950" || page == "1361" || page.empty() ||
                     page.find_first_not_of("0123456789") != std::string::npos || page.size() > 5)
                return tools::UsageError(err, kProgram,
                                         "code page '" + page + "': give 932 or a single-byte page");
            else
                codePage = &singleByte;
            continue;
        }
        if (arg == "--record") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return tools::UsageError(err, kProgram, "--record needs a file");
            recordPath = args[++i];
            dryRun = true;
            continue;
        }
        if (const auto status = tools::StandardOption(arg, out, kProgram, kUsage)) return *status;
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--registry") {
            dryRun = true;
        } else if (!arg.empty() && arg[0] == '-' && arg.size() > 1) {
            return tools::UsageError(err, kProgram, "unknown option '" + arg + "'");
        } else if (!path.empty()) {
            return tools::UsageError(err, kProgram, "give one file");
        } else {
            path = arg;
        }
    }
    if (path.empty()) return tools::UsageError(err, kProgram, "give the path of a Lumbrix.dat");

    // A file that cannot be checked: said on standard error, and with --json
    // as the one object too, so that a pipeline always gets one.
    const auto notChecked = [&](const char* state, const std::string& reason) {
        err << kProgram << ": " << (state == std::string("not_checked") ? "" : path + ": ") << reason << "\n";
        if (asJson) out << ToJson(path, ReadState{state, reason}, 2, {}, nullptr) << "\n";
        return 2;
    };
    std::string bytes;
    std::string why;
    if (!platform.ReadFile(path, lumbrix_analysis::kMaxProfileBytes + 1, bytes, why))
        return notChecked("cannot_read", why);
    if (bytes.size() > lumbrix_analysis::kMaxProfileBytes)
        return notChecked("too_large", "larger than " + std::to_string(lumbrix_analysis::kMaxProfileBytes) +
                                           " bytes: not read");
    lumbrix_analysis::DryRunRegistry* registry = nullptr;
    if (dryRun && (registry = platform.DryRunRegistry(why)) == nullptr) return notChecked("not_checked", why);

    // Every look-up in the file spends the check's budget; the dry run's
    // spends a step for each read of the file (found through the index, each
    // compares an entry or two) and each call of the platform.
    lumbrix_analysis::WorkBudget checkBudget(lumbrix_analysis::kCheckWorkBudget);
    const auto text = std::make_shared<lumbrix_analysis::ProfileText>(bytes);
    text->ChargeLookupsTo(&checkBudget);
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile(path, text);
    lumbrix_analysis::ConfigReport report =
        lumbrix_analysis::CheckConfig(*text, reader, path, *codePage, checkBudget);
    DryRun found;
    if (registry) {
        lumbrix_analysis::WorkBudget dryRunBudget(lumbrix_analysis::kDryRunWorkBudget);
        text->ChargeLookupsTo(nullptr);
        registry->ChargeInspectorTo(&dryRunBudget);
        found.run = lumbrix_analysis::RunCleanup(reader, path, *registry, dryRunBudget);
        if (!found.run.completed)
            report.findings.insert(report.findings.begin(),
                                   lumbrix_analysis::DryRunStoppedFinding(dryRunBudget));
        if (found.run.boundReached) {
            report.findings.push_back(lumbrix_analysis::BoundReachedFinding(found.run, *text));
            std::stable_sort(report.findings.begin(), report.findings.end(),
                             [](const lumbrix_analysis::Finding& a, const lumbrix_analysis::Finding& b) {
                                 return a.line < b.line;
                             });
        }
        found.view = platform.DryRunView();
        found.registry = registry;
    }
    if (asJson)
        out << ToJson(path, ReadState{}, lumbrix_analysis::ExitStatusOf(report), report,
                      registry ? &found : nullptr)
            << "\n";
    else
        PrintWords(out, path, report, registry ? &found : nullptr);
    if (!recordPath.empty() &&
        (platform.RecordSource() == nullptr ||
         !WriteDeletionRecord(recordPath, *registry, !found.run.completed, *platform.RecordSource(), err)))
        return kRecordNotWritten;
    return lumbrix_analysis::ExitStatusOf(report);
}

}  // namespace lumbrix_check
