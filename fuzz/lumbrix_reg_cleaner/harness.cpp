// The registry clean-up over an in-memory registry and profile. The input is
// one byte that picks how many port calls the run may make (see below), then
// a registry shape, one entry a line, then a zero byte, then the rules as
// the configuration file's INI text:
//   K ROOT\path              a key
//   V ROOT\path|name|text    a text value (its characters and a zero byte)
//   B ROOT\path|name|bytes   a value of raw bytes
//   X ROOT\path              a key that cannot be deleted
// ROOT is HKCR, HKCU, HKLM, HKU, HKCC or HKDD (anything else: HKLM).
//
// The first byte 0xff gives the whole kMaxPortCalls; every other one a small
// cap from kSmallCaps (a few thousand calls at most). A run that reaches a
// small cap is stopped there, as lumbrix-check's dry run stops at its budget:
// the port call past the cap throws, and the engine's key holders close their
// keys as the stack unwinds. A rule file of 1,000 rules (about 15,000 calls
// and up) thus costs a few thousand calls unless it asks for the whole bound;
// a run within its cap is the same as one under the whole bound, and a
// stopped one must still keep the first two properties below.
//
// Besides the sanitizers' checks it requires that
//  - no key is deleted unless it lies below the start key of a rule that was
//    loaded, and no value unless its key is that start key or lies below it;
//  - every key opened is closed exactly once, and no root key is closed;
//  - the clean-up ends: it makes at most kMaxPortCalls registry and profile
//    calls, far more than any rule set of this input size needs (checked on
//    the runs given the whole bound);
//  - a dry run of the same rules (lumbrix-check --registry) over the same
//    registry lists exactly what the run deleted: its deletions, carried out
//    on a third copy, leave that copy as the run left its registry, and it
//    makes as many calls as the run (its subkeys named without the keys it
//    recorded as deleted, as the run finds them after deleting) (checked
//    on the runs that no cap stopped, with no key that cannot be deleted: the
//    dry run cannot know a key's permissions).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/case_fold.h"
#include "tests/unit/lumbrix_analysis/dry_run_fakes.h"
#include "tools/lumbrix_analysis/dry_run_registry.h"
#include "tests/unit/lumbrix/fake_profile.h"
#include "tests/unit/lumbrix/fake_registry.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "lumbrix/core/reg_cleaner.h"

namespace {

using fuzz::Require;
using lumbrix::RegKey;

constexpr char kConfigPath[] = "C:\\setup\\Lumbrix.dat";
constexpr std::size_t kMaxShapeLines = 200;
constexpr long kMaxPortCalls = 200000;
// The small caps, picked by the first byte's two low bits (when it is not 0xff).
constexpr long kSmallCaps[] = {1000, 250, 4000, 60};

long CapFor(std::uint8_t first) { return first == 0xff ? kMaxPortCalls : kSmallCaps[first & 3]; }

// Thrown by the port call past a small cap: the run stops there.
struct CapReached {};

// The port calls of one run: registry and profile together.
class CallCounter {
public:
    explicit CallCounter(long cap) : m_cap(cap) {}
    // Counts a call; one past a small cap throws CapReached unless `mayStop`
    // is false (closing a key, which an unwinding key holder does).
    void Spend(bool mayStop = true) {
        Require(++m_calls <= kMaxPortCalls, "the clean-up ends");
        if (mayStop && m_calls > m_cap) {
            m_stopped = true;
            throw CapReached();
        }
    }
    bool Stopped() const { return m_stopped; }

private:
    long m_cap;
    long m_calls = 0;
    bool m_stopped = false;
};

struct KeyPath {
    lumbrix::RegistryRoot root;
    std::vector<std::string> parts;  // empty components dropped, folded as the registry folds
};

std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(common::FoldedName(path.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// True when `key` is `start` (orSelf) or lies below it.
bool Within(const KeyPath& key, const KeyPath& start, bool orSelf) {
    if (key.root != start.root || key.parts.size() < start.parts.size()) return false;
    if (key.parts.size() == start.parts.size() && !orSelf) return false;
    for (std::size_t i = 0; i < start.parts.size(); ++i) {
        if (key.parts[i] != start.parts[i]) return false;
    }
    return true;
}

lumbrix::RegistryRoot RootFromShortName(std::string_view name) {
    static const std::pair<std::string_view, lumbrix::RegistryRoot> kRoots[] = {
        {"HKCR", lumbrix::RegistryRoot::ClassesRoot},   {"HKCU", lumbrix::RegistryRoot::CurrentUser},
        {"HKLM", lumbrix::RegistryRoot::LocalMachine},  {"HKU", lumbrix::RegistryRoot::Users},
        {"HKCC", lumbrix::RegistryRoot::CurrentConfig}, {"HKDD", lumbrix::RegistryRoot::DynData},
    };
    for (const auto& [shortName, key] : kRoots) {
        if (name == shortName) return key;
    }
    return lumbrix::RegistryRoot::LocalMachine;
}

struct ShapeEntry {
    lumbrix::RegistryRoot root;
    std::string path;
    bool isValue;
    std::string valueName;
};

// The registry port of the in-memory registry, counting every call.
class CountingRegistry : public lumbrix::Registry {
public:
    explicit CountingRegistry(lumbrix_test::FakeRegistry& inner, CallCounter& calls)
        : m_inner(inner), m_calls(calls) {}
    lumbrix::RegKey Root(lumbrix::RegistryRoot root) override { return m_inner.Root(root); }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        return Spend() && m_inner.OpenKey(key, path, result);
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        return Spend() && m_inner.EnumKey(key, index, name);
    }
    bool QueryValue(RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        return Spend() && m_inner.QueryValue(key, name, buffer, size);
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        return Spend() && m_inner.DeleteValue(key, name);
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        return Spend() && m_inner.DeleteKey(key, path);
    }
    void CloseKey(RegKey key) override {
        m_calls.Spend(false);
        m_inner.CloseKey(key);
    }

private:
    bool Spend() {
        m_calls.Spend();
        return true;
    }
    lumbrix_test::FakeRegistry& m_inner;
    CallCounter& m_calls;
};

// The profile port of the in-memory profile, counting every call and noting
// the root and start key of every rule section read.
class RuleWatchingProfile : public lumbrix::ProfileReader {
public:
    RuleWatchingProfile(lumbrix_test::FakeProfile& inner, CallCounter& calls)
        : m_inner(inner), m_calls(calls) {}

    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        Spend();
        std::string text = m_inner.GetString(file, section, key, defaultText, bufferSize);
        if (key == lumbrix::kRootKeyKey) m_rules[section].first = text;
        if (key == lumbrix::kStartKeyKey) m_rules[section].second = text;
        return text;
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        Spend();
        return m_inner.GetInt(file, section, key, defaultValue);
    }
    std::uint64_t FileBytes(const std::string& file) override { return m_inner.FileBytes(file); }

    // The start keys of the rules read so far.
    std::vector<KeyPath> StartKeys() const {
        std::vector<KeyPath> keys;
        for (const auto& [section, rule] : m_rules) {
            // A path with a leading backslash never opens: that rule touches nothing.
            if (!rule.second.empty() && rule.second.front() == '\\') continue;
            keys.push_back({lumbrix::CRegCleaner::RootKeyFromName(rule.first), Parts(rule.second)});
        }
        return keys;
    }

private:
    void Spend() {
        m_calls.Spend();
        m_inner.ClearReads();  // the log of reads is not needed here and would only grow
    }
    lumbrix_test::FakeProfile& m_inner;
    CallCounter& m_calls;
    std::map<std::string, std::pair<std::string, std::string>> m_rules;  // section: root, start key
};

std::vector<ShapeEntry> BuildShape(std::string_view shape, lumbrix_test::FakeRegistry& registry) {
    std::vector<ShapeEntry> entries;
    std::size_t start = 0;
    while (start < shape.size() && entries.size() < kMaxShapeLines) {
        std::size_t end = shape.find('\n', start);
        if (end == std::string_view::npos) end = shape.size();
        const std::string_view line = shape.substr(start, end - start);
        start = end + 1;
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string_view rest = line.substr(2);
        const std::size_t rootEnd = rest.find('\\');
        const lumbrix::RegistryRoot root = RootFromShortName(rest.substr(0, rootEnd));
        const std::string_view afterRoot =
            rootEnd == std::string_view::npos ? std::string_view() : rest.substr(rootEnd + 1);
        const std::size_t bar = afterRoot.find('|');
        const std::string path(afterRoot.substr(0, bar));
        // Keys are added as the registry stores them: no leading backslash.
        if (!path.empty() && path.front() == '\\') continue;
        switch (line[0]) {
            case 'K':
                registry.AddKey(root, path);
                entries.push_back({root, path, false, {}});
                break;
            case 'X':
                registry.DenyDelete(root, path);
                entries.push_back({root, path, false, {}});
                break;
            case 'V':
            case 'B': {
                const std::string_view value =
                    bar == std::string_view::npos ? std::string_view() : afterRoot.substr(bar + 1);
                const std::size_t nameEnd = value.find('|');
                const std::string name(value.substr(0, nameEnd));
                const std::string bytes(nameEnd == std::string_view::npos ? std::string_view()
                                                                          : value.substr(nameEnd + 1));
                if (line[0] == 'V') {
                    registry.SetString(root, path, name, bytes);
                } else {
                    registry.SetValue(root, path, name, bytes);
                }
                entries.push_back({root, path, true, name});
                break;
            }
            default:
                break;
        }
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const long cap = CapFor(input.Byte());
    const std::string_view shape = input.Token('\0');
    const std::string rules(input.Rest());

    lumbrix_test::FakeRegistry registry;
    const std::vector<ShapeEntry> entries = BuildShape(shape, registry);
    // What existed before the clean-up: every key on the way to an entry, and every value.
    struct Before {
        ShapeEntry entry;
        bool existed;
    };
    std::vector<Before> before;
    for (const ShapeEntry& entry : entries) {
        std::string prefix;
        for (const std::string& part : Parts(entry.path)) {
            prefix += (prefix.empty() ? "" : "\\") + part;
            before.push_back({{entry.root, prefix, false, {}}, true});
        }
        if (entry.isValue)
            before.push_back({entry, registry.HasValue(entry.root, entry.path, entry.valueName)});
    }

    lumbrix_test::FakeProfile profile;
    profile.SetFile(kConfigPath, rules);
    CallCounter calls(cap);
    CountingRegistry countingRegistry(registry, calls);
    RuleWatchingProfile watchingProfile(profile, calls);
    std::uint32_t engineCalls = 0;
    try {
        lumbrix::CRegCleaner cleaner(countingRegistry, watchingProfile);
        cleaner.CleanRegistry(kConfigPath);
        engineCalls = cleaner.Bound().Made();
    } catch (const CapReached&) {
        Require(calls.Stopped() && cap < kMaxPortCalls, "only a small cap stops the clean-up");
    }

    Require(registry.OpenHandleCount() == 0, "every key opened is closed");
    Require(registry.Misuse().empty(), "no key is closed twice, no root key is closed, no handle is made up");

    // A line "X ..." makes a key that cannot be deleted.
    const bool undeletable = shape.rfind("X ", 0) == 0 || shape.find("\nX ") != std::string_view::npos;
    if (!calls.Stopped() && !undeletable) {
        lumbrix_test::FakeRegistry untouched;
        BuildShape(shape, untouched);
        const std::set<std::string> shapeBefore = untouched.Snapshot();
        lumbrix_test::FakeInspector inspector(untouched);
        lumbrix_analysis::DryRunRegistry dryRun(untouched, inspector);
        lumbrix::CRegCleaner checker(dryRun, profile);
        checker.CleanRegistry(kConfigPath);
        Require(checker.Bound().Made() == engineCalls, "the dry run makes the run's calls, as many");
        Require(untouched.Snapshot() == shapeBefore, "the dry run changes nothing");
        Require(untouched.OpenHandleCount() == 0, "the dry run closes every key it opened");
        if (dryRun.KeysDeleted() + dryRun.ValuesDeleted() == dryRun.Deletions().size()) {
            lumbrix_test::FakeRegistry carried;
            BuildShape(shape, carried);
            Require(lumbrix_test::CarryOut(dryRun, carried), "every deletion the dry run lists can be made");
            Require(carried.Snapshot() == registry.Snapshot(),
                    "the dry run lists exactly what the run deletes");
        }
    }

    const std::vector<KeyPath> startKeys = watchingProfile.StartKeys();
    for (const Before& item : before) {
        const ShapeEntry& e = item.entry;
        const bool gone = e.isValue ? item.existed && !registry.HasValue(e.root, e.path, e.valueName)
                                    : !registry.HasKey(e.root, e.path);
        if (!gone) continue;
        const KeyPath key{e.root, Parts(e.path)};
        bool allowed = false;
        for (const KeyPath& startKey : startKeys) allowed = allowed || Within(key, startKey, e.isValue);
        Require(allowed, e.isValue ? "a value is deleted only at or below a rule's start key"
                                   : "a key is deleted only below a rule's start key");
    }
    return 0;
}
