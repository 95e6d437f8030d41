#include "startup_trace.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "lumbrix/core/cleanup_bound.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_analysis {

// The analysis is written in Lumbrix's own terms: its ports, limits and names.
using namespace lumbrix;

namespace {

// Lumbrix's own name; the reads it makes are sent to the file being checked.
constexpr char kModulePath[] = "Lumbrix.exe";

RuleRun* Current(StartupTrace& trace) { return trace.rules.empty() ? nullptr : &trace.rules.back(); }

// The reader Lumbrix gets: the file being checked, each read noted in the
// trace. It is also told of each rule the engine loads: the reads that
// loaded a rule come before the rule, and wait for it.
class RecordingProfile : public ProfileReader, public RuleObserver {
public:
    RecordingProfile(ProfileReader& files, const std::string& path, StartupTrace& trace, WorkBudget& budget,
                     const ProfileText* text)
        : m_files(files),
          m_path(path),
          m_trace(trace),
          m_budget(budget),
          m_text(text),
          m_readCost(ProfileReadCost(files.FileBytes(path))) {}

    // Every read goes to the file being checked, whatever name Lumbrix gives it.
    std::string GetString(const std::string&, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        m_budget.Spend();
        std::string text = m_files.GetString(m_path, section, key, defaultText, bufferSize);
        Note(ProfileRead{section, key, TextRead{bufferSize, text}, 0, 0, std::nullopt});
        return text;
    }
    std::int32_t GetInt(const std::string&, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        m_budget.Spend();
        const std::int32_t value = m_files.GetInt(m_path, section, key, defaultValue);
        Note(ProfileRead{section, key, value, 0, 0, std::nullopt});
        return value;
    }
    std::uint64_t FileBytes(const std::string&) override { return m_files.FileBytes(m_path); }

    void RuleLoaded(const CleanupRule& rule) override {
        RuleRun& run = m_trace.rules.emplace_back();
        run.rule = rule;
        run.reads = std::move(m_loading);
        run.calls = m_loadingCalls;
        m_loading.clear();
        m_loadingCalls = 0;
    }

private:
    void Note(ProfileRead read) {
        RuleRun* rule = Current(m_trace);
        if (rule != nullptr && read.section == rule->rule.strSection) {
            // A value name of the rule running, read again for each key it acts
            // on: counted, and seen in the deletions it names.
            rule->calls += m_readCost;
        } else if (read.section == kCleanupSection) {
            m_trace.countReads += m_readCost;
            m_trace.reads.push_back(Placed(std::move(read)));
        } else if (read.section == kGroupSection || read.section == kItemSection) {
            m_trace.reads.push_back(Placed(std::move(read)));
        } else {
            // Neither the set-up's nor the running rule's: the engine loading
            // its next rule, which it tells of when loaded.
            m_loading.push_back(Placed(std::move(read)));
            m_loadingCalls += m_readCost;
        }
    }

    // The read with where the file holds it (one look-up, as the platform's).
    ProfileRead Placed(ProfileRead read) const {
        if (m_text == nullptr) return read;
        if (const ProfileSection* section = m_text->FindSection(read.section))
            read.sectionLine = section->line;
        if (const ProfileKey* key = m_text->FindKey(read.section, read.key)) {
            read.keyLine = key->line;
            if (key->value) read.uncut = CopyProfileValue(*key->value, key->value->size() + 2, true);
        }
        return read;
    }

    ProfileReader& m_files;
    std::string m_path;
    StartupTrace& m_trace;
    WorkBudget& m_budget;
    const ProfileText* m_text;
    std::uint32_t m_readCost;            // what a read of the file counts as in the clean-up's bound
    std::vector<ProfileRead> m_loading;  // the reads of the rule being loaded
    std::uint64_t m_loadingCalls = 0;
};

// A registry in which every key exists, holds one subkey and a check value
// equal to what the rule expects, and every deletion succeeds: the engine then
// shows every step a rule can take. Nothing real is touched.
class SymbolicRegistry : public Registry {
public:
    explicit SymbolicRegistry(StartupTrace& trace) : m_trace(trace) {}

    // A root's key is its own number below the opened keys' numbers.
    RegKey Root(RegistryRoot root) override {
        const auto key = static_cast<RegKey>(1 + static_cast<std::uintptr_t>(root));
        m_roots[key] = root;
        return key;
    }

    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        Count();
        // An empty path gives back the key itself.
        if (path.empty()) {
            result = key;
            return true;
        }
        const std::string below = Path(key) + "\\" + path;
        // The platform refuses a path that starts with a backslash.
        if (path.front() == '\\') {
            if (RuleRun* rule = Current(m_trace)) rule->failedOpens.push_back(below);
            return false;
        }
        result = NewKey(below);
        return true;
    }
    bool EnumKey(RegKey key, std::uint32_t, std::string& name) override {
        RuleRun* rule = Current(m_trace);
        // Each rule's walk names one subkey, also where an earlier rule walked
        // the same key (a root is the same key to every rule).
        if (m_enumerated[{m_trace.rules.size(), key}]++ > 0) {
            // The walk's end: what came since its first name is one subkey's share.
            if (rule && rule->walked) rule->callsPerSubkey = rule->calls - rule->walkFrom;
            Count();
            return false;
        }
        if (rule) {
            rule->walked = true;
            rule->walkFrom = rule->calls;
        }
        Count();
        name = kEachSubkey;
        return true;
    }
    bool QueryValue(RegKey, const std::string&, RegValueBuffer& buffer, std::uint32_t& size) override {
        Count();
        RuleRun* rule = Current(m_trace);
        if (rule == nullptr) return false;
        rule->checked = true;
        const std::string& expected = rule->rule.strCheckValue;
        const std::size_t length = std::min(expected.size(), buffer.size() - 1);
        std::copy_n(expected.begin(), length, buffer.begin());
        buffer[length] = 0;
        size = static_cast<std::uint32_t>(length + 1);
        return true;
    }
    // A value is deleted once: a rule that names it again (up to a thousand
    // missing Del_Item names all mean the unnamed value) deletes nothing more.
    bool DeleteValue(RegKey key, const std::string& name) override {
        Count();
        RuleRun* rule = Current(m_trace);
        if (rule == nullptr) return true;
        const std::uint32_t index = KeyIndex(*rule, Path(key));
        if (!m_deletedValues.emplace(index, name).second) return false;
        rule->deletions.push_back(RuleRun::Deletion{index, true, name});
        return true;
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        Count();
        if (RuleRun* rule = Current(m_trace))
            rule->deletions.push_back(RuleRun::Deletion{
                KeyIndex(*rule, path.empty() ? Path(key) : Path(key) + "\\" + path), false, {}});
        return true;
    }
    void CloseKey(RegKey) override {}

private:
    // The index of `path` in the rule's keys, added there the first time.
    std::uint32_t KeyIndex(RuleRun& rule, const std::string& path) {
        if (m_indexedFor != m_trace.rules.size()) {
            m_keyIndex.clear();
            m_deletedValues.clear();
            m_indexedFor = m_trace.rules.size();
        }
        const auto [it, added] = m_keyIndex.try_emplace(path, static_cast<std::uint32_t>(rule.keys.size()));
        if (added) rule.keys.push_back(path);
        return it->second;
    }
    void Count() {
        if (RuleRun* rule = Current(m_trace)) ++rule->calls;
    }
    std::string Path(RegKey key) const {
        const auto root = m_roots.find(key);
        if (root != m_roots.end()) return common::RegistryRootName(root->second);
        const auto it = m_paths.find(key);
        return it == m_paths.end() ? std::string("?") : it->second;
    }
    RegKey NewKey(const std::string& path) {
        const auto key = static_cast<RegKey>(m_next++);
        m_paths[key] = path;
        return key;
    }

    StartupTrace& m_trace;
    std::map<RegKey, RegistryRoot> m_roots;
    std::map<RegKey, std::string> m_paths;
    std::map<std::pair<std::size_t, RegKey>, int> m_enumerated;  // (rules so far, key) -> names asked
    std::uintptr_t m_next = 0x1000;                              // the next opened key's number
    // Of the rule numbered m_indexedFor: its keys' indexes, and the values it deleted.
    std::map<std::string, std::uint32_t> m_keyIndex;
    std::set<std::pair<std::uint32_t, std::string>> m_deletedValues;
    std::size_t m_indexedFor = 0;
};

// The shell as the checker plays it: every command accepted and noted.
class RecordingDde : public DdeClient {
public:
    std::uint32_t Initialize(DdeInstance& instance) override {
        instance = static_cast<DdeInstance>(1);
        return 0;
    }
    DdeStringHandle CreateStringHandle(DdeInstance, const std::string&) override {
        return static_cast<DdeStringHandle>(1);
    }
    DdeConversation Connect(DdeInstance, DdeStringHandle, DdeStringHandle) override {
        return static_cast<DdeConversation>(1);
    }
    bool Execute(DdeConversation, const char* data, std::uint32_t length, std::uint32_t) override {
        commands.emplace_back(data, length > 0 ? length - 1 : 0);
        return true;
    }
    void Disconnect(DdeConversation) override {}
    void FreeStringHandle(DdeInstance, DdeStringHandle) override {}
    void Uninitialize(DdeInstance) override {}
    std::vector<std::string> commands;
};

class NoMessages : public MessagePort {
public:
    void ShowMessage(const std::string&) override {}
};

// Every window asked for exists at once, so the closing is shown without waiting.
class RecordingWindows : public WindowFinder {
public:
    WindowHandle FindTopLevel(const std::string& title) override {
        lastTitle = title;
        return static_cast<WindowHandle>(1);
    }
    void PostClose(WindowHandle) override { closed = true; }
    std::string lastTitle;
    bool closed = false;
};

class StillClock : public Clock {
public:
    std::uint64_t NowMs() override { return m_now; }
    void SleepMs(std::uint32_t ms) override { m_now += ms; }

private:
    std::uint64_t m_now = 0;
};

}  // namespace

const ProfileRead* FindRead(const std::vector<ProfileRead>& reads, std::string_view section,
                            std::string_view key) {
    const auto it = std::find_if(reads.begin(), reads.end(), [&](const ProfileRead& read) {
        return read.section == section && read.key == key;
    });
    return it == reads.end() ? nullptr : &*it;
}

StartupTrace TraceStartup(ProfileReader& reader, const std::string& path, const CodePage& codePage,
                          WorkBudget& budget, const ProfileText* text) {
    StartupTrace trace;
    RecordingProfile profile(reader, path, trace, budget, text);
    SymbolicRegistry registry(trace);
    RecordingDde dde;
    NoMessages messages;
    RecordingWindows windows;
    StillClock clock;
    const SetupPorts ports{profile, registry, dde, messages, windows, clock, codePage};
    char configPath[kConfigPathSize] = "";
    // Without the clean-up's bound, so that every rule shows what it can do;
    // the checker weighs the calls against the bound itself.
    LumbrixSetup setup(std::numeric_limits<std::uint32_t>::max(), &profile);
    try {
        setup.RunStartup(ports, kModulePath, configPath);
    } catch (const WorkBudgetExceeded&) {
        trace.budgetExceeded = true;
    }
    trace.commands = dde.commands;
    trace.closesWindow = windows.closed;
    trace.windowTitle = windows.lastTitle;
    return trace;
}

}  // namespace lumbrix_analysis
