// The clean-up's bound on its calls: a run whose calls fit is the run without
// the bound, call for call; a run that reaches it makes exactly the calls of
// the unbounded run up to the bound, then no more (so nothing more is
// deleted), closes every key it opened and returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "lumbrix/core/cleanup_bound.h"
#include "fake_profile.h"
#include "fake_registry.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_test {
namespace {

using lumbrix::CRegCleaner;
using lumbrix::RegistryRoot;
using lumbrix::RegKey;

const char* const kConfig = "C:\\setup\\Lumbrix.dat";
constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

// The registry port with every call that reaches it written down, in order
// (closing left out: it is never refused).
class CallLog : public lumbrix::Registry {
public:
    explicit CallLog(lumbrix::Registry& inner) : m_inner(inner) {}
    RegKey Root(RegistryRoot root) override { return m_inner.Root(root); }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        const bool ok = m_inner.OpenKey(key, path, result);
        calls.push_back("open " + path + (ok ? "" : " failed"));
        return ok;
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        const bool ok = m_inner.EnumKey(key, index, name);
        calls.push_back("enum " + std::to_string(index) + (ok ? " " + name : " failed"));
        return ok;
    }
    bool QueryValue(RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        const bool ok = m_inner.QueryValue(key, name, buffer, size);
        calls.push_back("query " + name + (ok ? "" : " failed"));
        return ok;
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        const bool ok = m_inner.DeleteValue(key, name);
        calls.push_back("delete value " + name + (ok ? "" : " failed"));
        return ok;
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        const bool ok = m_inner.DeleteKey(key, path);
        calls.push_back("delete key " + path + (ok ? "" : " failed"));
        return ok;
    }
    void CloseKey(RegKey key) override { m_inner.CloseKey(key); }

    std::vector<std::string> calls;

private:
    lumbrix::Registry& m_inner;
};

// A key of `subkeys` subkeys that all hold the check value "yes", a named
// parent with a sub key, and a plain key.
void BuildRegistry(FakeRegistry& reg, int subkeys) {
    for (int i = 0; i < subkeys; ++i) {
        const std::string key = "Software\\Walk\\K" + std::to_string(1000 + i);
        reg.SetString(RegistryRoot::CurrentUser, key, "Marker", "yes");
        reg.SetString(RegistryRoot::CurrentUser, key, "V0", "x");
        reg.SetString(RegistryRoot::CurrentUser, key, "", "unnamed");
    }
    reg.SetString(RegistryRoot::CurrentUser, "Software\\Named\\P", "Marker", "yes");
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Named\\P\\Sub");
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Plain\\Gone");
}

// Rules of every kind, in turn: a walk that deletes values from every subkey
// (the name the file gives, then the unnamed value for every missing one), a
// named parent's sub key deleted, a parent key deleted, a walk whose check
// fails everywhere.
std::string HostileFile(int rules) {
    std::string ini = "[Del_Registry]\nDel_RegNum=" + std::to_string(rules) + "\n";
    for (int n = 0; n < rules; ++n) {
        ini += "[Del_Registry_" + std::to_string(n) + "]\nDel_RootKey=HKEY_CURRENT_USER\n";
        switch (n % 4) {
            case 0:
                ini +=
                    "Del_StartKey=Software\\Walk\nDel_CheckItem=Marker\nDel_CheckValue=yes\n"
                    "Del_ItemNum=1000\nDel_Item0=V0\n";
                break;
            case 1:
                ini +=
                    "Del_StartKey=Software\\Named\nDel_CheckParentKey=P\nDel_CheckSubKey=Sub\n"
                    "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=2\n";
                break;
            case 2:
                ini +=
                    "Del_StartKey=Software\\Plain\nDel_CheckParentKey=Gone\nDel_DoubleCheck=0\nDel_Type=3\n";
                break;
            default:
                ini += "Del_StartKey=Software\\Walk\nDel_CheckItem=Marker\nDel_CheckValue=no\nDel_Type=3\n";
                break;
        }
    }
    return ini;
}

struct CleanupRun {
    std::vector<std::string> calls;  // registry calls, in order
    std::vector<std::string> reads;  // reads of the file, in order
    std::set<std::string> after;     // the registry afterwards
    std::uint32_t made = 0;
    bool reached = false;
    std::size_t openHandles = 0;
    std::vector<std::string> misuse;
};

CleanupRun CleanWithLimit(const std::string& ini, int subkeys, std::uint32_t limit) {
    FakeRegistry reg;
    BuildRegistry(reg, subkeys);
    CallLog log(reg);
    FakeProfile profile;
    profile.SetFile(kConfig, ini);
    CRegCleaner cleaner(log, profile, limit);
    cleaner.CleanRegistry(kConfig);
    return CleanupRun{log.calls,
                      profile.Reads(),
                      reg.Snapshot(),
                      cleaner.Bound().Made(),
                      cleaner.Bound().Reached(),
                      reg.OpenHandleCount(),
                      reg.Misuse()};
}

TEST(CleanupBound, AWorkThatFitsTheBoundIsTheUnboundedRunCallForCall) {
    const struct {
        int line;
        int rules;
        int subkeys;
    } rows[] = {
        {__LINE__, 0, 3},
        {__LINE__, 1, 0},
        {__LINE__, 4, 5},
        {__LINE__, 9, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        const std::string ini = HostileFile(row.rules);
        const CleanupRun unbounded = CleanWithLimit(ini, row.subkeys, kUnbounded);
        ASSERT_FALSE(unbounded.reached);
        // Every read of the file and every registry call but closing counts.
        EXPECT_EQ(unbounded.made, unbounded.calls.size() + unbounded.reads.size());
        // With the default bound and with a bound of exactly the calls it needs.
        for (const std::uint32_t limit : {lumbrix::kMaxCleanupCalls, unbounded.made}) {
            const CleanupRun bounded = CleanWithLimit(ini, row.subkeys, limit);
            EXPECT_FALSE(bounded.reached) << limit;
            EXPECT_EQ(bounded.calls, unbounded.calls) << limit;
            EXPECT_EQ(bounded.reads, unbounded.reads) << limit;
            EXPECT_EQ(bounded.after, unbounded.after) << limit;
        }
    }
}

TEST(CleanupBound, AtTheBoundTheRunStopsAfterExactlyTheCallsBeforeIt) {
    const std::string ini = HostileFile(12);  // three walks of 1,000 value names over 10 subkeys
    const CleanupRun unbounded = CleanWithLimit(ini, 10, kUnbounded);
    ASSERT_GT(unbounded.made, 60000u);
    for (const std::uint32_t limit : {1u, 2u, 9u, 10u, 11u, 37u, 1000u, 12345u, 60000u, unbounded.made - 1}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        const CleanupRun bounded = CleanWithLimit(ini, 10, limit);
        EXPECT_TRUE(bounded.reached);
        EXPECT_EQ(bounded.made, limit);
        EXPECT_EQ(bounded.calls.size() + bounded.reads.size(), limit);
        // The calls that reached the registry are the unbounded run's first ones:
        // nothing is deleted that the run without the bound had not deleted by then.
        ASSERT_LE(bounded.calls.size(), unbounded.calls.size());
        EXPECT_TRUE(std::equal(bounded.calls.begin(), bounded.calls.end(), unbounded.calls.begin()));
        ASSERT_LE(bounded.reads.size(), unbounded.reads.size());
        EXPECT_TRUE(std::equal(bounded.reads.begin(), bounded.reads.end(), unbounded.reads.begin()));
        EXPECT_EQ(bounded.openHandles, 0u);
        EXPECT_TRUE(bounded.misuse.empty());
    }
}

TEST(CleanupBound, TheDefaultBoundEndsTheWorstRuleCountsOverALargeKey) {
    // 1,000 rules, 250 of which walk 300 passing subkeys and name 1,000 values
    // each: some 150 million calls without the bound.
    // The file is some 150 KB: each of its reads counts as three calls.
    const std::string ini = HostileFile(1000);
    ASSERT_EQ(lumbrix::ProfileReadCost(ini.size()), 3u);
    const CleanupRun bounded = CleanWithLimit(ini, 300, lumbrix::kMaxCleanupCalls);
    EXPECT_TRUE(bounded.reached);
    EXPECT_EQ(bounded.made, lumbrix::kMaxCleanupCalls);
    EXPECT_LE(lumbrix::kMaxCleanupCalls - (bounded.calls.size() + 3 * bounded.reads.size()), 2u);
    EXPECT_EQ(bounded.openHandles, 0u);
}

TEST(CleanupBound, AReadCountsAsOneCallAndOneMoreForEvery64KiBOfTheFile) {
    const struct {
        int line;
        std::uint64_t bytes;
        std::uint32_t cost;
    } rows[] = {
        {__LINE__, 0, 1},      {__LINE__, 65535, 1},     {__LINE__, 65536, 2},
        {__LINE__, 200000, 4}, {__LINE__, 4u << 20, 65}, {__LINE__, 1ull << 40, 16777217},
    };
    for (const auto& row : rows) EXPECT_EQ(lumbrix::ProfileReadCost(row.bytes), row.cost) << row.line;

    // A read that would go past the bound is not made, however little is left.
    FakeProfile profile;
    profile.SetFile(kConfig, "[S]\nK=text\n" + std::string(65536, ';'));
    lumbrix::CallBound bound(5);
    lumbrix::BoundedProfile file(profile, bound);
    EXPECT_EQ(file.GetString(kConfig, "S", "K", "", 256), "text");
    EXPECT_EQ(file.GetString(kConfig, "S", "K", "", 256), "text");
    EXPECT_EQ(bound.Made(), 4u);
    EXPECT_EQ(file.GetString(kConfig, "S", "K", "none", 256), "none");
    EXPECT_TRUE(bound.Reached());
    EXPECT_EQ(bound.Made(), 4u);
    EXPECT_EQ(profile.Reads().size(), 2u);
}

TEST(CleanupBound, PastTheBoundEveryCallFailsAsAMissingKeyOrValueWould) {
    FakeRegistry reg;
    reg.SetString(RegistryRoot::CurrentUser, "Software\\X", "V", "x");
    FakeProfile profile;
    profile.SetFile(kConfig, "[S]\nK=text\nN=7\n");
    lumbrix::CallBound bound(2);
    lumbrix::BoundedRegistry registry(reg, bound);
    lumbrix::BoundedProfile file(profile, bound);
    RegKey key = lumbrix::kNoRegKey;
    ASSERT_TRUE(registry.OpenKey(registry.Root(RegistryRoot::CurrentUser), "Software\\X", key));
    EXPECT_EQ(file.GetString(kConfig, "S", "K", "", 256), "text");
    EXPECT_FALSE(bound.Reached());
    // Each of these would succeed within the bound.
    RegKey other = lumbrix::kNoRegKey;
    EXPECT_FALSE(registry.OpenKey(key, "", other));
    std::string name;
    EXPECT_FALSE(registry.EnumKey(registry.Root(RegistryRoot::CurrentUser), 0, name));
    lumbrix::RegValueBuffer buffer{};
    std::uint32_t size = buffer.size();
    EXPECT_FALSE(registry.QueryValue(key, "V", buffer, size));
    EXPECT_FALSE(registry.DeleteValue(key, "V"));
    EXPECT_FALSE(registry.DeleteKey(key, ""));
    EXPECT_EQ(file.GetString(kConfig, "S", "K", "default text", 8), "default");
    EXPECT_EQ(file.GetInt(kConfig, "S", "N", -5), -5);
    EXPECT_TRUE(bound.Reached());
    EXPECT_EQ(bound.Made(), 2u);
    // Closing is never refused.
    registry.CloseKey(key);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
    EXPECT_TRUE(reg.HasValue(RegistryRoot::CurrentUser, "Software\\X", "V"));
}

}  // namespace
}  // namespace lumbrix_test
