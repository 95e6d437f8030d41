// The dry run's decisions against an in-memory registry: which deletions it
// records, what it then takes as gone, and that the registry itself is never
// changed.
#include "tools/lumbrix_analysis/dry_run_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dry_run_fakes.h"
#include "tests/unit/lumbrix/fake_profile.h"
#include "tests/unit/lumbrix/fake_registry.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_test {
namespace {

using lumbrix::RegistryRoot;
using lumbrix::RegKey;

// One step of a dry run, all below HKEY_CURRENT_USER\Software\App.
enum class Op { DeleteValue, DeleteKey, Open };
struct Step {
    int line;
    Op op;
    const char* arg;       // value name or path below App
    bool returns;          // what the port call answers
    const char* recorded;  // the deletion it adds, or "" for none
};

TEST(DryRunRegistry, RecordsOnlyWhatWouldGoAndTakesItAsGoneAfterwards) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\App", "Name", "x");
    real.SetString(cu, "Software\\App", "", "unnamed");
    real.AddKey(cu, "Software\\App\\Leaf");
    real.AddKey(cu, "Software\\App\\Parent\\Child1");
    real.AddKey(cu, "Software\\App\\Parent\\Child2");
    real.SetString(cu, "Software\\App\\Parent\\Child2", "V", "y");
    const auto before = real.Snapshot();

    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    RegKey app = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "Software\\App", app));

    const std::string base = "HKEY_CURRENT_USER\\Software\\App";
    const Step steps[] = {
        {__LINE__, Op::DeleteValue, "Name", true, "value HKEY_CURRENT_USER\\Software\\App\\Name"},
        {__LINE__, Op::DeleteValue, "NAME", false, ""},  // gone already, in any case
        {__LINE__, Op::DeleteValue, "Missing", false, ""},
        {__LINE__, Op::DeleteValue, "", true, "value HKEY_CURRENT_USER\\Software\\App\\(unnamed)"},
        {__LINE__, Op::DeleteKey, "Parent", false, ""},  // has subkeys
        {__LINE__, Op::DeleteKey, "Parent\\Child1", true,
         "key HKEY_CURRENT_USER\\Software\\App\\Parent\\Child1"},
        {__LINE__, Op::DeleteKey, "parent\\CHILD1", false, ""},  // gone already
        {__LINE__, Op::Open, "PARENT\\child1", false, ""},
        {__LINE__, Op::Open, "Parent\\Child2", true, ""},
        {__LINE__, Op::DeleteKey, "Parent", false, ""},  // Child2 is left
        {__LINE__, Op::DeleteKey, "Parent\\Child2", true,
         "key HKEY_CURRENT_USER\\Software\\App\\Parent\\Child2"},
        {__LINE__, Op::DeleteKey, "Parent", true, "key HKEY_CURRENT_USER\\Software\\App\\Parent"},
        {__LINE__, Op::Open, "Parent", false, ""},
        {__LINE__, Op::Open, "Parent\\Child2", false, ""},  // below a gone key
        {__LINE__, Op::DeleteKey, "Missing", false, ""},
        {__LINE__, Op::DeleteKey, "Leaf", true, "key HKEY_CURRENT_USER\\Software\\App\\Leaf"},
    };
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        bool answer = false;
        switch (step.op) {
            case Op::DeleteValue:
                answer = dry.DeleteValue(app, step.arg);
                break;
            case Op::DeleteKey:
                answer = dry.DeleteKey(app, step.arg);
                break;
            case Op::Open: {
                RegKey key = lumbrix::kNoRegKey;
                answer = dry.OpenKey(app, step.arg, key);
                if (answer) dry.CloseKey(key);
                break;
            }
        }
        EXPECT_EQ(answer, step.returns);
        if (step.recorded[0] != '\0') expected.push_back(step.recorded);
        std::vector<std::string> recorded;
        for (const lumbrix_analysis::DryRunDeletion& deletion : dry.Deletions())
            recorded.push_back(dry.Describe(deletion));
        EXPECT_EQ(recorded, expected);
    }
    ASSERT_EQ(dry.Deletions().size(), 6u);
    EXPECT_TRUE(dry.Deletions()[0].isValue);
    EXPECT_EQ(dry.KeyPath(dry.Deletions()[0].key), base);
    EXPECT_EQ(dry.Deletions()[0].value, "Name");
    EXPECT_FALSE(dry.Deletions()[5].isValue);
    EXPECT_EQ(dry.KeyPath(dry.Deletions()[5].key), base + "\\Leaf");
    EXPECT_EQ(dry.KeysDeleted(), 4u);
    EXPECT_EQ(dry.ValuesDeleted(), 2u);

    dry.CloseKey(app);
    EXPECT_EQ(real.Snapshot(), before);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
    EXPECT_TRUE(real.Misuse().empty());
}

// The clean-up over the dry run: a checked walk that deletes each passing
// subkey records each one and goes on to the next, the registry unchanged.
TEST(DryRunRegistry, AWalkRecordsEveryPassingSubkeyAndGoesOn) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\W\\A", "Marker", "yes");
    real.SetString(cu, "Software\\W\\B", "Marker", "no");
    real.SetString(cu, "Software\\W\\C", "Marker", "yes");
    real.SetString(cu, "Software\\W\\D", "Marker", "yes");
    real.AddKey(cu, "Software\\W\\D\\Child");  // cannot go: it has a subkey
    const auto before = real.Snapshot();
    FakeProfile profile;
    profile.SetFile("C:\\setup\\Lumbrix.dat",
                    "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                    "Del_StartKey=Software\\W\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n");
    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    lumbrix::CRegCleaner cleaner(dry, profile);
    cleaner.CleanRegistry("C:\\setup\\Lumbrix.dat");

    std::vector<std::string> recorded;
    for (const lumbrix_analysis::DryRunDeletion& deletion : dry.Deletions())
        recorded.push_back(dry.Describe(deletion));
    EXPECT_EQ(recorded, (std::vector<std::string>{"key HKEY_CURRENT_USER\\Software\\W\\A",
                                                  "key HKEY_CURRENT_USER\\Software\\W\\C"}));
    EXPECT_EQ(real.Snapshot(), before);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
    EXPECT_TRUE(real.Misuse().empty());
}

// Several rules over the dry run list exactly what the real engine deletes,
// each seeing what the ones before it deleted: a value gone is not read by a
// later check, and a key named with empty components ("A\\B", "A\B\") is
// the same key.
TEST(DryRunRegistry, ListsExactlyWhatTheRealCleanupDeletesOverSeveralRules) {
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    // Each rule below HKEY_CURRENT_USER\Software unless it names its own start key.
    const auto rule = [](int n, const std::string& body) {
        const bool ownStart = body.find("Del_StartKey=") != std::string::npos;
        return "[Del_Registry_" + std::to_string(n) + "]\nDel_RootKey=HKEY_CURRENT_USER\n" +
               (ownStart ? "" : "Del_StartKey=Software\n") + body;
    };
    const struct {
        int line;
        std::function<void(FakeRegistry&)> build;
        std::vector<std::string> rules;
        std::size_t deletions;
    } rows[] = {
        // The check value goes first: the checked rule after it finds nothing to check.
        {__LINE__,
         [&](FakeRegistry& r) { r.SetString(cu, "Software\\K", "Marker", "yes"); },
         {"Del_CheckParentKey=K\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=Marker\n",
          "Del_CheckParentKey=K\nDel_CheckItem=marker\nDel_CheckValue=yes\nDel_Type=3\n"},
         1},
        // The same in a walk: each subkey's value, then the walk that checks it.
        {__LINE__,
         [&](FakeRegistry& r) {
             for (const char* key : {"Software\\W\\A", "Software\\W\\B"})
                 r.SetString(cu, key, "Marker", "yes");
             r.SetString(cu, "Software\\W\\C", "Other", "yes");
         },
         {"Del_CheckParentKey=W\\A\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=MARKER\n",
          "Del_StartKey=Software\\W\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n"},
         2},
        // One key named three ways; its parent can go once it has gone.
        {__LINE__,
         [&](FakeRegistry& r) { r.AddKey(cu, "Software\\A\\B"); },
         {"Del_CheckParentKey=A\\\\B\nDel_DoubleCheck=0\nDel_Type=3\n",
          "Del_CheckParentKey=a\\b\\\nDel_DoubleCheck=0\nDel_Type=3\n",
          "Del_StartKey=Software\\\\A\\\nDel_DoubleCheck=0\nDel_CheckParentKey=B\nDel_ItemNum=1\n",
          "Del_CheckParentKey=A\nDel_DoubleCheck=0\nDel_Type=3\n"},
         2},
        // A sub key, then its parent, then a value of the parent that is gone with it.
        {__LINE__,
         [&](FakeRegistry& r) {
             r.SetString(cu, "Software\\P", "V", "x");
             r.SetString(cu, "Software\\P\\S", "Marker", "yes");
         },
         {"Del_CheckParentKey=P\nDel_CheckSubKey=S\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=2\n",
          "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n",
          "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=V\n"},
         2},
        // A value name that differs from another by a trailing backslash is another value.
        {__LINE__,
         [&](FakeRegistry& r) {
             r.SetString(cu, "Software\\N", "V", "x");
             r.SetString(cu, "Software\\N", "V\\", "y");
         },
         {"Del_CheckParentKey=N\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=V\n",
          "Del_CheckParentKey=N\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=V\\\n"},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        std::string ini = "[Del_Registry]\nDel_RegNum=" + std::to_string(row.rules.size()) + "\n";
        for (std::size_t n = 0; n < row.rules.size(); ++n) ini += rule(static_cast<int>(n), row.rules[n]);
        FakeProfile profile;
        profile.SetFile("C:\\setup\\Lumbrix.dat", ini);

        FakeRegistry real;
        row.build(real);
        lumbrix::CRegCleaner(real, profile).CleanRegistry("C:\\setup\\Lumbrix.dat");

        FakeRegistry untouched;
        row.build(untouched);
        const auto before = untouched.Snapshot();
        FakeInspector inspector(untouched);
        lumbrix_analysis::DryRunRegistry dry(untouched, inspector);
        lumbrix::CRegCleaner(dry, profile).CleanRegistry("C:\\setup\\Lumbrix.dat");
        EXPECT_EQ(untouched.Snapshot(), before);
        EXPECT_EQ(dry.Deletions().size(), row.deletions);

        FakeRegistry carried;
        row.build(carried);
        EXPECT_TRUE(CarryOut(dry, carried));
        EXPECT_EQ(carried.Snapshot(), real.Snapshot());
    }
}

// A value recorded as gone reads as missing, in any case of its name; the key
// it was in stays readable, until it is recorded as gone itself.
TEST(DryRunRegistry, AValueRecordedAsGoneCannotBeRead) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\App", "Name", "x");
    real.SetString(cu, "Software\\App", "Other", "y");
    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    RegKey app = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "Software\\\\App\\", app));
    ASSERT_TRUE(dry.DeleteValue(app, "Name"));
    lumbrix::RegValueBuffer buffer{};
    std::uint32_t size = buffer.size();
    EXPECT_FALSE(dry.QueryValue(app, "NAME", buffer, size));
    size = buffer.size();
    EXPECT_TRUE(dry.QueryValue(app, "Other", buffer, size));
    // The same key opened again, by another spelling of its path.
    RegKey again = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "software\\app", again));
    size = buffer.size();
    EXPECT_FALSE(dry.QueryValue(again, "Name", buffer, size));
    dry.CloseKey(again);
    // A key recorded as gone while it is open: reading it, or naming its subkeys, fails.
    real.SetString(cu, "Software\\App\\Leaf", "V", "x");
    RegKey leaf = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(app, "Leaf", leaf));
    EXPECT_TRUE(dry.DeleteKey(app, "Leaf"));  // recorded; the key itself stays
    size = buffer.size();
    EXPECT_FALSE(dry.QueryValue(leaf, "V", buffer, size));
    std::string name;
    EXPECT_FALSE(dry.EnumKey(leaf, 0, name));
    dry.CloseKey(leaf);
    dry.CloseKey(app);
    EXPECT_EQ(dry.KeyPath(dry.Deletions()[0].key), "HKEY_CURRENT_USER\\Software\\App");
    EXPECT_EQ(dry.KeysDeleted(), 1u);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
}

// The dry run's own questions of the registry are charged to its budget: one
// call to see that a value exists, three to count a key's subkeys; nothing
// for a deletion it already knows the answer to.
TEST(DryRunRegistry, ItsOwnQuestionsOfTheRegistrySpendTheBudget) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\App\\Leaf", "V", "x");
    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    lumbrix_analysis::WorkBudget budget(100);
    dry.ChargeInspectorTo(&budget);
    RegKey leaf = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "Software\\App\\Leaf", leaf));
    const struct {
        int line;
        std::function<bool()> call;
        std::size_t spent;  // the budget spent after the call
    } steps[] = {
        {__LINE__, [&] { return dry.DeleteValue(leaf, "V"); }, 1},
        {__LINE__, [&] { return dry.DeleteValue(leaf, "V"); }, 1},
        {__LINE__, [&] { return dry.DeleteValue(leaf, "Missing"); }, 2},
        {__LINE__, [&] { return dry.DeleteKey(leaf, ""); }, 5},
        {__LINE__, [&] { return dry.DeleteKey(leaf, ""); }, 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        step.call();
        EXPECT_EQ(budget.Spent(), step.spent);
    }
    dry.CloseKey(leaf);
    EXPECT_EQ(dry.KeysDeleted(), 1u);
    EXPECT_EQ(dry.ValuesDeleted(), 1u);
}

// Only the first kMaxListedDeletions deletions are listed; the rest are
// counted, and still gone for the rest of the run.
TEST(DryRunRegistry, ALongListIsCutAndTheRestCounted) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    std::string ini = "[Del_Registry]\nDel_RegNum=3\n";
    for (int n = 0; n < 2; ++n) {
        ini += "[Del_Registry_" + std::to_string(n) +
               "]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\K" + std::to_string(n) +
               "\nDel_DoubleCheck=0\nDel_ItemNum=1000\n";
        for (int k = 0; k < 1000; ++k) {
            real.SetString(cu, "Software\\K" + std::to_string(n), "V" + std::to_string(k), "x");
            ini += "Del_Item" + std::to_string(k) + "=V" + std::to_string(k) + "\n";
        }
    }
    // A third rule that would delete K1 once its values are gone: K1 has none left.
    ini +=
        "[Del_Registry_2]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\nDel_CheckParentKey=K1\n"
        "Del_CheckItem=V999\nDel_Type=3\n";
    FakeProfile profile;
    profile.SetFile("C:\\setup\\Lumbrix.dat", ini);
    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    lumbrix::CRegCleaner(dry, profile).CleanRegistry("C:\\setup\\Lumbrix.dat");
    EXPECT_EQ(dry.Deletions().size(), lumbrix_analysis::kMaxListedDeletions);
    EXPECT_EQ(dry.ValuesDeleted(), 2000u);
    EXPECT_EQ(dry.KeysDeleted(), 0u);
    EXPECT_EQ(dry.Describe(dry.Deletions().back()), "value HKEY_CURRENT_USER\\Software\\K0\\V999");
}

}  // namespace
}  // namespace lumbrix_test

namespace lumbrix_test {
namespace {

// The Registry port with every call written down as the clean-up made it and
// as it was answered, keys by the order they were opened in: two runs that
// make the same calls and get the same answers write the same lines.
class CallLog : public lumbrix::Registry {
public:
    explicit CallLog(lumbrix::Registry& inner) : m_inner(inner) {}
    RegKey Root(RegistryRoot root) override {
        const RegKey key = m_inner.Root(root);
        m_names[key] = "root" + std::to_string(static_cast<int>(root));
        return key;
    }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        const bool opened = m_inner.OpenKey(key, path, result);
        if (opened && result != key) m_names[result] = "key" + std::to_string(++m_opened);
        Write("OpenKey(" + Name(key) + "," + path + ")", opened, opened ? Name(result) : "");
        return opened;
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        const bool named = m_inner.EnumKey(key, index, name);
        Write("EnumKey(" + Name(key) + "," + std::to_string(index) + ")", named, named ? name : "");
        return named;
    }
    bool QueryValue(RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        const bool read = m_inner.QueryValue(key, name, buffer, size);
        Write("QueryValue(" + Name(key) + "," + name + ")", read, "");
        return read;
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        const bool deleted = m_inner.DeleteValue(key, name);
        Write("DeleteValue(" + Name(key) + "," + name + ")", deleted, "");
        return deleted;
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        const bool deleted = m_inner.DeleteKey(key, path);
        Write("DeleteKey(" + Name(key) + "," + path + ")", deleted, "");
        return deleted;
    }
    void CloseKey(RegKey key) override {
        m_calls.push_back("CloseKey(" + Name(key) + ")");
        m_inner.CloseKey(key);
    }
    const std::vector<std::string>& Calls() const { return m_calls; }

private:
    std::string Name(RegKey key) const {
        const auto it = m_names.find(key);
        return it == m_names.end() ? "?" : it->second;
    }
    void Write(const std::string& call, bool answer, const std::string& out) {
        m_calls.push_back(call + (answer ? " -> " + out : " fails"));
    }

    lumbrix::Registry& m_inner;
    std::map<RegKey, std::string> m_names;
    int m_opened = 0;
    std::vector<std::string> m_calls;
};

// The clean-up over the dry run makes Lumbrix's calls, call for call, and
// gets its answers, over a registry that it only reads: a key it recorded as
// deleted is gone from its parent's subkeys too, whether a walk deleted it or
// a rule named it by its path, before the walk reached it or after. The same
// holds when the bound ends the run, wherever it falls: the same last call,
// the same deletions.
TEST(DryRunRegistry, MakesLumbrixsCallsCallForCallUpToTheBound) {
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    const auto rule = [](int n, const std::string& body) {
        return "[Del_Registry_" + std::to_string(n) + "]\nDel_RootKey=HKEY_CURRENT_USER\n" + body;
    };
    const std::string walk =
        "Del_StartKey=Software\\W\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n";
    const auto named = [](const std::string& parent) {
        return "Del_StartKey=Software\\W\nDel_CheckParentKey=" + parent + "\nDel_DoubleCheck=0\nDel_Type=3\n";
    };
    // W\A to W\E, all passing the check but C; D has a subkey of its own.
    const auto build = [&](FakeRegistry& r) {
        for (const char* key : {"A", "B", "D", "E"})
            r.SetString(cu, std::string("Software\\W\\") + key, "Marker", "yes");
        r.SetString(cu, "Software\\W\\C", "Marker", "no");
        r.AddKey(cu, "Software\\W\\D\\Child");
    };
    const struct {
        int line;
        std::vector<std::string> rules;
    } rows[] = {
        // Two keys named by their paths, then a walk that must not meet them.
        {__LINE__, {named("A"), named("c"), walk}},
        // A walk, then another over what the first left.
        {__LINE__, {walk, walk}},
        // A walk, a key the first walk passed over deleted by its path, a walk again.
        {__LINE__, {walk, named("C"), walk}},
        // D's subkey by path: then the walk deletes D too.
        {__LINE__,
         {"Del_StartKey=Software\\W\nDel_CheckParentKey=D\nDel_CheckSubKey=Child\nDel_DoubleCheck=0\n"
          "Del_Type=2\n",
          walk, walk}},
        // A walk of type 2 with an empty sub key deletes nothing: nothing is passed over.
        {__LINE__,
         {"Del_StartKey=Software\\W\nDel_Type=2\nDel_CheckItem=Marker\nDel_CheckValue=yes\n", walk}},
    };
    for (const auto& row : rows) {
        std::string ini = "[Del_Registry]\nDel_RegNum=" + std::to_string(row.rules.size()) + "\n";
        for (std::size_t n = 0; n < row.rules.size(); ++n) ini += rule(static_cast<int>(n), row.rules[n]);
        FakeProfile profile;
        profile.SetFile("C:\\setup\\Lumbrix.dat", ini);
        // Without a bound, then with bounds that fall at every call of the run.
        std::uint32_t whole = 0;
        for (std::uint32_t limit = lumbrix::kMaxCleanupCalls; limit > 0;
             limit = limit == lumbrix::kMaxCleanupCalls ? whole : limit - 1) {
            SCOPED_TRACE(testing::Message() << "row at line " << row.line << ", bound " << limit);
            FakeRegistry real;
            build(real);
            CallLog lumbrix(real);
            lumbrix::CRegCleaner engine(lumbrix, profile, limit);
            engine.CleanRegistry("C:\\setup\\Lumbrix.dat");

            FakeRegistry untouched;
            build(untouched);
            const auto before = untouched.Snapshot();
            FakeInspector inspector(untouched);
            lumbrix_analysis::DryRunRegistry dry(untouched, inspector);
            CallLog dryRun(dry);
            lumbrix::CRegCleaner checker(dryRun, profile, limit);
            checker.CleanRegistry("C:\\setup\\Lumbrix.dat");

            EXPECT_EQ(dryRun.Calls(), lumbrix.Calls());
            EXPECT_EQ(checker.Bound().Made(), engine.Bound().Made());
            EXPECT_EQ(checker.Bound().Reached(), engine.Bound().Reached());
            EXPECT_EQ(untouched.Snapshot(), before);
            FakeRegistry carried;
            build(carried);
            EXPECT_TRUE(CarryOut(dry, carried));
            EXPECT_EQ(carried.Snapshot(), real.Snapshot());
            if (limit == lumbrix::kMaxCleanupCalls) {
                EXPECT_FALSE(engine.Bound().Reached());
                whole = engine.Bound().Made();
            }
            if (HasFailure()) break;
        }
    }
}

// Where the run has named a key's subkeys once, naming them again asks the
// registry once a name, as Lumbrix does; a gone subkey is passed over by one
// call of the dry run's own, once.
TEST(DryRunRegistry, AGoneSubkeyIsPassedOverOnceARun) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    for (const char* key : {"A", "B", "C"}) real.AddKey(cu, std::string("Software\\W\\") + key);
    FakeInspector inspector(real);
    lumbrix_analysis::DryRunRegistry dry(real, inspector);
    lumbrix_analysis::WorkBudget budget(1000);
    dry.ChargeInspectorTo(&budget);
    RegKey w = lumbrix::kNoRegKey;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "Software\\W", w));
    ASSERT_TRUE(dry.DeleteKey(w, "B"));  // not yet named by the walk: its place is learnt on the way
    const struct {
        int line;
        std::uint32_t index;
        const char* name;  // "" when no subkey is named
        int realCalls;     // the registry's EnumKey calls it took
        std::size_t spent;
    } steps[] = {
        {__LINE__, 0, "A", 1, 3}, {__LINE__, 1, "C", 2, 4},  // B passed over: one call more
        {__LINE__, 2, "", 1, 4},  {__LINE__, 2, "", 0, 4},   // the end is known
        {__LINE__, 1, "C", 1, 4}, {__LINE__, 0, "A", 1, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        const int before = real.EnumCalls();
        std::string name;
        EXPECT_EQ(dry.EnumKey(w, step.index, name), step.name[0] != '\0');
        if (step.name[0] != '\0') {
            EXPECT_EQ(name, step.name);
        }
        EXPECT_EQ(real.EnumCalls() - before, step.realCalls);
        EXPECT_EQ(budget.Spent(), step.spent);
    }
    // A deleted once named: the names after it move down, at no call more.
    ASSERT_TRUE(dry.DeleteKey(w, "a"));
    std::string name;
    const int before = real.EnumCalls();
    EXPECT_TRUE(dry.EnumKey(w, 0, name));
    EXPECT_EQ(name, "C");
    EXPECT_FALSE(dry.EnumKey(w, 1, name));
    EXPECT_EQ(real.EnumCalls() - before, 1);
    dry.CloseKey(w);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace lumbrix_test
