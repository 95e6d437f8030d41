// GraphicsDecision.dll: the sample package's custom actions (what each needs
// and why: docs/installer.md).
//
// CheckInputs (immediate, before InstallInitialize): checks every input and
// builds the data of each deferred and rollback action; a refused input
// fails the installation before anything changed.
// DecideOnGraphicsTest (deferred, elevated): moves the results Orvanta wrote as
// the installing user into the package's key below HKEY_LOCAL_MACHINE, runs
// orvanta-result.exe on them, writes what it said and the decision into the
// log, records the decision as GraphicsTest and fails the installation only
// for a problem under GRAPHICSPROBLEM=fail.
// RecordCleanup (deferred, elevated): lumbrix-check --record, the record of
// what Lumbrix's clean-up deletes, before it runs.
// The rollback actions take away what the programs made, which Windows
// Installer's own rollback knows nothing of: UndoResultsOnRollback (the
// results, GraphicsTest), UndoGroupOnRollback (the group's item and empty
// folder, as the user), RestoreCleanupOnRollback (reg import of the record).
//
// Nothing thrown crosses into msi.dll: each entry point catches, logs and
// fails (a rollback action goes on, as a rollback does).
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <cstdio>
#include <exception>
#include <string>

#include "common/registry_root.h"
#include "common/win32/registry_root_win32.h"
#include "common/win32/unique_file_handle.h"
#include "common/win32/unique_hkey.h"
#include "graphics_decision.h"

namespace {

using common::win32::UniqueFileHandle;

struct MsiHandleCloser {
    void operator()(MSIHANDLE handle) const { ::MsiCloseHandle(handle); }
};
using UniqueMsiHandle = common::UniqueHandle<MSIHANDLE, MsiHandleCloser>;
using common::win32::UniqueHkey;
using graphics_decision::ToolRun;

// Bounds on what crosses from the package and from the tool.
constexpr DWORD kMaxActionData = 4096;
constexpr std::size_t kMaxOutput = 16 * 1024;
constexpr std::size_t kMaxLines = 40;
constexpr std::size_t kMaxLine = 400;
// orvanta-result reads seven registry values, lumbrix-check walks what the
// clean-up's rules name, reg.exe imports that record; far longer means a hang.
constexpr DWORD kToolTimeoutMs = 60 * 1000;
constexpr DWORD kPollMs = 20;

void Log(MSIHANDLE install, const std::string& text) {
    // The text goes in field 1 under the template "[1]", so that brackets in
    // it are never read as the installer's formatting.
    const UniqueMsiHandle record(::MsiCreateRecord(1));
    ::MsiRecordSetStringA(record.Get(), 0, "[1]");
    ::MsiRecordSetStringA(record.Get(), 1, text.c_str());
    ::MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.Get());
}

bool ReadActionData(MSIHANDLE install, std::string& data) {
    char buffer[kMaxActionData] = {};
    DWORD size = kMaxActionData;
    if (::MsiGetPropertyA(install, "CustomActionData", buffer, &size) != ERROR_SUCCESS) return false;
    data.assign(buffer, size < kMaxActionData ? size : kMaxActionData - 1);
    return true;
}

// Moves what the pipe holds into `output`, keeping at most kMaxOutput bytes.
void Drain(HANDLE pipe, std::string& output) {
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        char buffer[1024];
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
            got == 0)
            return;
        if (output.size() < kMaxOutput)
            output.append(buffer, got < kMaxOutput - output.size() ? got : kMaxOutput - output.size());
    }
}

// Runs `program` with `commandLine`, its output (standard output and error)
// into `output`; never waits longer than kToolTimeoutMs.
ToolRun RunTool(const std::string& program, std::string commandLine, std::string& output) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE rawRead = nullptr;
    HANDLE rawWrite = nullptr;
    if (!::CreatePipe(&rawRead, &rawWrite, &inherit, 0)) {
        run.why = "no pipe for " + program + " (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    UniqueFileHandle readEnd(rawRead);
    UniqueFileHandle writeEnd(rawWrite);
    if (!::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0)) {
        run.why = "no pipe for " + program + " (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        run.why = program + " could not be started (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    UniqueFileHandle processHandle(process.hProcess);
    UniqueFileHandle threadHandle(process.hThread);
    writeEnd.Reset();  // the child holds the only write end now
    const ULONGLONG deadline = ::GetTickCount64() + kToolTimeoutMs;
    for (;;) {
        Drain(readEnd.Get(), output);
        if (::WaitForSingleObject(processHandle.Get(), kPollMs) == WAIT_OBJECT_0) break;
        if (::GetTickCount64() >= deadline) {
            ::TerminateProcess(processHandle.Get(), 2);
            run.why = program + " did not end within " + std::to_string(kToolTimeoutMs / 1000) + " s";
            return run;
        }
    }
    Drain(readEnd.Get(), output);
    DWORD status = 0;
    if (!::GetExitCodeProcess(processHandle.Get(), &status)) {
        run.why = program + "'s exit status cannot be read";
        return run;
    }
    run.status = static_cast<int>(status);
    return run;
}

// Splits "ROOT\key" into the root's key and the subkey; false for an unknown root.
bool SplitKey(const std::string& rootAndKey, HKEY& root, std::string& subkey) {
    const std::size_t slash = rootAndKey.find('\\');
    if (slash == std::string::npos) return false;
    const auto named = common::RegistryRootFromName(std::string_view(rootAndKey).substr(0, slash));
    if (!named) return false;
    root = common::win32::RootHkey(*named);
    subkey = rootAndKey.substr(slash + 1);
    return true;
}

LONG OpenKey(const std::string& rootAndKey, REGSAM access, UniqueHkey& key, bool create) {
    HKEY root = nullptr;
    std::string subkey;
    if (!SplitKey(rootAndKey, root, subkey)) return ERROR_BAD_PATHNAME;
    HKEY raw = nullptr;
    if (create)
        return common::win32::Adopt(
            ::RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, access, nullptr, &raw, nullptr), raw, key);
    return common::win32::Adopt(::RegOpenKeyExA(root, subkey.c_str(), 0, access, &raw), raw, key);
}

// GraphicsTest = state below ROOT\key, in this DLL's registry view (the
// package's: a 32-bit package's custom action is a 32-bit DLL).
void Record(MSIHANDLE install, const std::string& rootAndKey, const std::string& state) {
    UniqueHkey key;
    const LONG created = OpenKey(rootAndKey, KEY_SET_VALUE, key, true);
    const LONG set = created != ERROR_SUCCESS ? created
                                              : ::RegSetValueExA(key.Get(), "GraphicsTest", 0, REG_SZ,
                                                                 reinterpret_cast<const BYTE*>(state.c_str()),
                                                                 static_cast<DWORD>(state.size() + 1));
    if (set != ERROR_SUCCESS)
        Log(install, "GraphicsDecision: GraphicsTest not recorded (error " + std::to_string(set) + ")");
}

// Deletes the key at `rootAndKey` and each key above it up to (not
// including) `stop`, while it holds no value and no subkey.
void DeleteEmptyKeys(std::string rootAndKey, const std::string& stop) {
    while (rootAndKey.size() > stop.size()) {
        UniqueHkey key;
        DWORD subkeys = 1, values = 1;
        if (OpenKey(rootAndKey, KEY_READ, key, false) != ERROR_SUCCESS ||
            ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys != 0 || values != 0)
            return;
        key.Reset();
        HKEY root = nullptr;
        std::string subkey;
        if (!SplitKey(rootAndKey, root, subkey) || ::RegDeleteKeyA(root, subkey.c_str()) != ERROR_SUCCESS)
            return;
        rootAndKey.erase(rootAndKey.rfind('\\'));
    }
}

// "HKEY_USERS\<SID>\Software" of a key below it: the user's keys go up to there.
std::string UserSoftwareKey(const std::string& userKey) {
    std::size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = userKey.find('\\', at + 1);
    return userKey.substr(0, at);
}

// Orvanta's seven values below `key`'s result key, and then its emptied keys
// up to `key`; says how many went.
int DeleteResults(const std::string& key) {
    const std::string results = key + graphics_decision::kResultSuffix;
    int deleted = 0;
    UniqueHkey opened;
    if (OpenKey(results, KEY_SET_VALUE, opened, false) == ERROR_SUCCESS) {
        for (const char* name : graphics_decision::kResultValues)
            if (::RegDeleteValueA(opened.Get(), name) == ERROR_SUCCESS) ++deleted;
    }
    opened.Reset();
    DeleteEmptyKeys(results, key);
    return deleted;
}

// The results Orvanta wrote as the user, moved below HKEY_LOCAL_MACHINE:
// each of the seven values there as this run left it (a value this run did
// not write goes), and none left in the user's key.
bool MoveResults(MSIHANDLE install, const std::string& userKey, const std::string& machineKey) {
    UniqueHkey from;
    UniqueHkey to;
    const LONG opened = OpenKey(userKey + graphics_decision::kResultSuffix, KEY_QUERY_VALUE, from, false);
    const LONG created = OpenKey(machineKey + graphics_decision::kResultSuffix, KEY_SET_VALUE, to, true);
    if (created != ERROR_SUCCESS) {
        Log(install, "GraphicsDecision: the results cannot be recorded below " + machineKey + " (error " +
                         std::to_string(created) + ")");
        return false;
    }
    int moved = 0;
    for (const char* name : graphics_decision::kResultValues) {
        BYTE data[16];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (opened == ERROR_SUCCESS &&
            ::RegQueryValueExA(from.Get(), name, nullptr, &type, data, &size) == ERROR_SUCCESS) {
            if (::RegSetValueExA(to.Get(), name, 0, type, data, size) != ERROR_SUCCESS) {
                Log(install, std::string("GraphicsDecision: the result ") + name + " cannot be recorded");
                return false;
            }
            ++moved;
        } else {
            ::RegDeleteValueA(to.Get(), name);
        }
    }
    from.Reset();
    DeleteResults(userKey);
    DeleteEmptyKeys(userKey, UserSoftwareKey(userKey));
    Log(install, "GraphicsDecision: " + std::to_string(moved) + " results moved from " + userKey + " to " +
                     machineKey);
    return true;
}

// Deletes a file, or a folder when it is empty; says what it removed, and
// what stays for another reason than not being there.
void Undo(MSIHANDLE install, const std::string& path, bool folder) {
    const BOOL done = folder ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str());
    const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
    if (done) {
        Log(install, "Rollback: removed " + path);
    } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        Log(install, "Rollback: " + path + " stays (error " + std::to_string(error) + ")");
    }
}

// The system folder's program `name` (of this process's width: a 32-bit
// process reaches the 32-bit one), never one found on the search path.
std::string SystemProgram(const char* name) {
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(folder, length) + "\\" + name;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void LogTool(MSIHANDLE install, const char* prefix, const std::string& output, const ToolRun& run) {
    for (const std::string& line : graphics_decision::OutputLines(output, kMaxLines, kMaxLine))
        Log(install, prefix + line);
    if (run.status) Log(install, prefix + std::string("exit status ") + std::to_string(*run.status));
}

bool SetProperty(MSIHANDLE install, const char* name, const std::string& value) {
    return ::MsiSetPropertyA(install, name, value.c_str()) == ERROR_SUCCESS;
}

std::string Property(MSIHANDLE install, const char* name) {
    char buffer[kMaxActionData] = {};
    DWORD size = kMaxActionData;
    if (::MsiGetPropertyA(install, name, buffer, &size) != ERROR_SUCCESS || size >= kMaxActionData)
        return std::string();
    return std::string(buffer, size);
}

UINT CheckInputsAction(MSIHANDLE install) {
    graphics_decision::Inputs in;
    in.graphicsProblem = Property(install, "GRAPHICSPROBLEM");
    in.installDir = Property(install, "INSTALLDIR");
#ifdef _WIN64
    in.programFiles = Property(install, "ProgramFiles64Folder");
#else
    in.programFiles = Property(install, "ProgramFilesFolder");
#endif
    in.context = Property(install, "GraphicsTestContext");
    in.userSid = Property(install, "UserSID");
    in.packageKey = Property(install, "PackageKey");
    in.userGroupFolder = Property(install, "UserGroupFolder");
    in.commonGroupFolder = Property(install, "CommonGroupFolder");
    SYSTEMTIME now = {};
    ::GetSystemTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    in.stamp = stamp;
    std::string why;
    const auto texts = graphics_decision::CheckInputs(in, why);
    if (!texts) {
        Log(install, "GraphicsDecision: " + why + "; nothing was changed");
        return ERROR_INSTALL_FAILURE;
    }
    if (!SetProperty(install, "DecideOnGraphicsTest", texts->decide) ||
        !SetProperty(install, "UndoResultsOnRollback", texts->undoResults) ||
        !SetProperty(install, "UndoGroupOnRollback", texts->undoGroup) ||
        !SetProperty(install, "RecordCleanup", texts->record) ||
        !SetProperty(install, "RestoreCleanupOnRollback", texts->restore)) {
        Log(install, "GraphicsDecision: the actions' data cannot be set");
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

UINT DecideAction(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseDecideData(text, why) : std::nullopt;
    if (!data) {
        Log(install, "GraphicsDecision: " + (why.empty() ? std::string("no custom action data") : why));
        return ERROR_INSTALL_FAILURE;
    }
    ToolRun run;
    // Not run: no earlier run's results stay beside the decision that says so.
    if (!data->testRan && DeleteResults(data->machineKey) > 0)
        Log(install, "GraphicsDecision: an earlier run's results removed below " + data->machineKey);
    if (data->testRan) {
        if (!MoveResults(install, data->userKey, data->machineKey)) return ERROR_INSTALL_FAILURE;
        std::string output;
        run = RunTool(data->tool, "\"" + data->tool + "\" --registry " + data->machineKey, output);
        LogTool(install, "orvanta-result: ", output, run);
    }
    const graphics_decision::Decision decision = graphics_decision::Decide(*data, run);
    Log(install, decision.words);
    Record(install, data->machineKey, decision.state);
    return decision.failInstallation ? ERROR_INSTALL_FAILURE : ERROR_SUCCESS;
}

UINT RecordAction(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseRecordData(text, why) : std::nullopt;
    if (!data) {
        Log(install, "GraphicsDecision: " + (why.empty() ? std::string("no custom action data") : why));
        return ERROR_INSTALL_FAILURE;
    }
    std::string output;
    const ToolRun run =
        RunTool(data->checker,
                "\"" + data->checker + "\" --record \"" + data->record + "\" \"" + data->dat + "\"", output);
    LogTool(install, "lumbrix-check: ", output, run);
    // 0, 1 and 2 are the file's findings, which do not stop Lumbrix; without
    // the record its deletions could not be undone.
    if (!run.status || *run.status > 2 || !FileExists(data->record)) {
        Log(install, "GraphicsDecision: no record of the clean-up (" +
                         (run.status ? "exit status " + std::to_string(*run.status) : run.why) +
                         "); Lumbrix does not run");
        return ERROR_INSTALL_FAILURE;
    }
    Log(install, "GraphicsDecision: what the clean-up deletes is recorded in " + data->record);
    return ERROR_SUCCESS;
}

UINT RestoreAction(MSIHANDLE install) {
    std::string record;
    if (!ReadActionData(install, record) || record.empty()) {
        Log(install, "Rollback: no record of the clean-up named");
        return ERROR_SUCCESS;
    }
    if (!FileExists(record)) {
        Log(install, "Rollback: no record " + record + ": the clean-up did not run");
        return ERROR_SUCCESS;
    }
    const std::string reg = SystemProgram("reg.exe");
    std::string output;
    const ToolRun run = RunTool(reg, "\"" + reg + "\" import \"" + record + "\"", output);
    LogTool(install, "reg: ", output, run);
    if (run.status && *run.status == 0) {
        Log(install, "Rollback: restored what the clean-up deleted from " + record);
        Undo(install, record, false);
    } else {
        Log(install, "Rollback: " + record + " was not imported (" +
                         (run.status ? "exit status " + std::to_string(*run.status) : run.why) +
                         "); it stays, for reg import by hand");
    }
    return ERROR_SUCCESS;
}

UINT UndoGroupAction(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseUndoGroupData(text, why) : std::nullopt;
    if (!data) {
        Log(install, "Rollback: " + (why.empty() ? std::string("no usable rollback data") : why));
        return ERROR_SUCCESS;
    }
    for (const std::string& folder : data->groupFolders) {
        Undo(install, folder + data->shortcut, false);
        Undo(install, folder.substr(0, folder.size() - 1), true);
    }
    return ERROR_SUCCESS;
}

UINT UndoResultsAction(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseUndoResultsData(text, why) : std::nullopt;
    if (!data) {
        Log(install, "Rollback: " + (why.empty() ? std::string("no usable rollback data") : why));
        return ERROR_SUCCESS;
    }
    for (const std::string& key : {data->machineKey, data->userKey}) {
        if (key.empty()) continue;
        if (const int deleted = DeleteResults(key))
            Log(install, "Rollback: removed " + std::to_string(deleted) + " results below " + key);
    }
    if (!data->userKey.empty()) DeleteEmptyKeys(data->userKey, UserSoftwareKey(data->userKey));
    UniqueHkey key;
    if (OpenKey(data->machineKey, KEY_SET_VALUE, key, false) == ERROR_SUCCESS &&
        ::RegDeleteValueA(key.Get(), "GraphicsTest") == ERROR_SUCCESS)
        Log(install, "Rollback: removed the value GraphicsTest");
    return ERROR_SUCCESS;
}

// The error boundary of every entry point: what is thrown is logged here and
// never reaches msi.dll; where even the log line cannot be made, the action
// only fails.
UINT Guarded(MSIHANDLE install, const char* action, UINT onThrow, UINT (*body)(MSIHANDLE)) {
    try {
        return body(install);
    } catch (const std::exception& e) {
        try {
            Log(install, std::string("GraphicsDecision: ") + action + " stopped: " + e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Log(install, std::string("GraphicsDecision: ") + action + " stopped on an unknown exception");
        } catch (...) {
        }
    }
    return onThrow;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckInputs(MSIHANDLE install) {
    return Guarded(install, "CheckInputs", ERROR_INSTALL_FAILURE, CheckInputsAction);
}

extern "C" __declspec(dllexport) UINT __stdcall DecideOnGraphicsTest(MSIHANDLE install) {
    return Guarded(install, "DecideOnGraphicsTest", ERROR_INSTALL_FAILURE, DecideAction);
}

extern "C" __declspec(dllexport) UINT __stdcall RecordCleanup(MSIHANDLE install) {
    return Guarded(install, "RecordCleanup", ERROR_INSTALL_FAILURE, RecordAction);
}

// The rollback actions go on whatever one of them finds or throws.
extern "C" __declspec(dllexport) UINT __stdcall RestoreCleanupOnRollback(MSIHANDLE install) {
    return Guarded(install, "RestoreCleanupOnRollback", ERROR_SUCCESS, RestoreAction);
}

extern "C" __declspec(dllexport) UINT __stdcall UndoGroupOnRollback(MSIHANDLE install) {
    return Guarded(install, "UndoGroupOnRollback", ERROR_SUCCESS, UndoGroupAction);
}

extern "C" __declspec(dllexport) UINT __stdcall UndoResultsOnRollback(MSIHANDLE install) {
    return Guarded(install, "UndoResultsOnRollback", ERROR_SUCCESS, UndoResultsAction);
}

// Uninstalling: Orvanta's results and GraphicsTest, by name.
extern "C" __declspec(dllexport) UINT __stdcall RemoveResults(MSIHANDLE install) {
    return Guarded(install, "RemoveResults", ERROR_SUCCESS, UndoResultsAction);
}
