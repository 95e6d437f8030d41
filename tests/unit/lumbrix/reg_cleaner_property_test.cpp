// Random registries against random clean-up rules. For every run:
//  - nothing is deleted that no rule names (the values Del_Item.. of a rule's
//    keys, the sub key of a type-2 rule, the parent key of a type-3 rule);
//  - what a rule names and passes its check is gone afterwards, unless the
//    platform refuses (a key that still has subkeys, or is protected);
//  - every walk ends (the fake's call budget is never exhausted), every key
//    opened is closed, and running the rules in one file equals running them
//    one after another.
#include "lumbrix/core/reg_cleaner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fake_profile.h"
#include "fake_registry.h"

namespace lumbrix_test {
namespace {

using lumbrix::RegistryRoot;

// One rule, two uses: Section turns it into the text the engine reads, and the model below
// (Candidates, CheckPasses) reads the same fields to work out what should go. A field added here
// has to reach both, or text and model drift apart.
struct RandomRule {
    std::string rootName;
    std::string start, parent, checkSub, checkItem, checkValue;
    int doubleCheck = 1, type = 1, itemNum = 0;
    std::vector<std::pair<int, std::string>> items;  // Del_Item<k> present in the file

    // The number is an argument and not a field, because one rule is written as number n in the
    // file that holds the whole set and as number 0 in a file of its own.
    std::string Section(int n) const {
        std::string s = "[Del_Registry_" + std::to_string(n) + "]\n";
        s += "Del_RootKey=" + rootName + "\nDel_StartKey=" + start + "\nDel_CheckParentKey=" + parent +
             "\nDel_CheckSubKey=" + checkSub + "\nDel_CheckItem=" + checkItem +
             "\nDel_CheckValue=" + checkValue + "\nDel_DoubleCheck=" + std::to_string(doubleCheck) +
             "\nDel_Type=" + std::to_string(type) + "\nDel_ItemNum=" + std::to_string(itemNum) + "\n";
        for (const auto& [k, name] : items) s += "Del_Item" + std::to_string(k) + "=" + name + "\n";
        return s;
    }
    // An index with no entry gives the empty name, which means the key's unnamed value. With items
    // 0 and 2 and itemNum 3, k = 1 names the unnamed value, so the model counts it among the
    // values to delete.
    std::string ItemName(int k) const {
        for (const auto& [index, name] : items) {
            if (index == k) return name;
        }
        return std::string();
    }
};

// Draws come from one seeded sequence, so the seed in a failure message rebuilds the same case. An
// extra or moved draw shifts the ones after it and changes the cases behind the seeds.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // The list must not be empty, since size() - 1 would wrap round to a huge upper bound. The
    // result refers into the list: where Rule passes a temporary one, the string is copied out
    // before the list goes at the end of the statement.
    template <typename T>
    const T& Pick(const std::vector<T>& choices) {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(m_rng)];
    }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // Builds a key with 0 to 3 values, sometimes a run of leaves, then 0 to 4 children by
    // recursion. The depth handed down is at most depth - 1, so the recursion ends.
    void Tree(FakeRegistry& reg, RegistryRoot root, const std::string& path, int depth) {
        reg.AddKey(root, path);
        const int values = Int(0, 3);
        for (int i = 0; i < values; ++i) reg.SetValue(root, path, Pick(ValueNames()), Pick(Data()));
        if (Int(0, 9) == 0) reg.DenyDelete(root, path);
        if (Int(0, 2) == 0) {  // a run of leaf siblings that a walk may delete one after another
            const int run = Int(2, 5);
            for (int i = 0; i < run; ++i) {
                const std::string leaf = path + "\\r" + std::to_string(i);
                reg.SetValue(root, leaf, "Marker", Int(0, 3) != 0 ? std::string("yes\0", 4) : Pick(Data()));
                if (Int(0, 7) == 0) reg.DenyDelete(root, leaf);
            }
        }
        // Has to come before the children: at depth 0 the draw Int(0, depth - 1) would have the
        // range 0 to -1, which the distribution does not allow.
        if (depth == 0) return;
        const int children = Int(0, 4);
        for (int i = 0; i < children; ++i) Tree(reg, root, path + "\\" + Pick(KeyNames()), Int(0, depth - 1));
    }

    // Choices listed more than once are drawn more often: type 3 has four places in ten, the start
    // key P two in eight. Missing names, other letter case and empty paths are mixed in, so rules
    // that must do nothing come up too.
    RandomRule Rule() {
        RandomRule r;
        r.rootName = Pick(std::vector<std::string>{"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                   "hkey_current_user", "HKEY_USERS", ""});
        r.start = Pick(std::vector<std::string>{"P", "P", "P\\a", "P\\b", "P\\A\\key", "p\\KEY", "Nope", ""});
        r.parent = Pick(std::vector<std::string>{"", "", "", "a", "B", "a\\b", "key", "r1", "Nope"});
        r.checkSub = Pick(std::vector<std::string>{"", "", "a", "b", "x", "Nope"});
        // Half of the rules look for the Marker data that Tree plants in its leaf runs. With
        // wholly random items and values few checks would pass and little would be deleted.
        if (Int(0, 1) == 0) {
            r.checkItem = "Marker";
            r.checkValue = "yes";
        } else {
            r.checkItem = Pick(ValueNames());
            r.checkValue = Pick(std::vector<std::string>{"yes", "YES", "no", "", "ye"});
        }
        r.doubleCheck = Pick(std::vector<int>{0, 1, 1, 2});
        r.type = Pick(std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3, 3, 4});
        r.itemNum = Int(-1, 3);
        for (int k = 0; k < 3; ++k) {
            if (Int(0, 2) != 0) r.items.emplace_back(k, Pick(ValueNames()));
        }
        return r;
    }

private:
    static const std::vector<std::string>& KeyNames() {
        static const std::vector<std::string> names = {"a", "A", "b", "B", "key", "Key2", "x", "_u", "m"};
        return names;
    }
    static const std::vector<std::string>& ValueNames() {
        static const std::vector<std::string> names = {"", "Marker", "marker", "V1", "v2", "Other"};
        return names;
    }
    // Data on both sides of what the check accepts for "yes": with and without a closing zero
    // byte, with bytes after it, a shorter text, another case, no bytes at all, and 304 bytes,
    // which is too long to pass.
    static const std::vector<std::string>& Data() {
        static const std::vector<std::string> data = {
            std::string("yes\0", 4),
            std::string("yes\0", 4),
            std::string("YES\0", 4),
            std::string("no\0", 3),
            std::string("\0", 1),
            std::string("yes"),
            std::string("yes\0junk", 8),
            std::string(""),
            std::string("yes\0", 4) + std::string(300, 'z'),
            std::string("ye\0", 3),
        };
        return data;
    }
    std::mt19937 m_rng;
};

// An empty part adds no backslash: P\a joined with nothing stays P\a, so an empty parent or sub
// key means the key itself.
std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "\\" + b;
}

bool Exists(const FakeRegistry& reg, RegistryRoot root, const std::string& path) {
    return !reg.KeyLine(root, path).empty();
}

// What the check reads, evaluated on the registry as it stands.
bool CheckPasses(const FakeRegistry& reg, RegistryRoot root, const std::string& candidate,
                 const RandomRule& r) {
    std::string bytes;
    // A missing key or value fails the check even when checkValue is empty; a value that is there
    // but empty passes it.
    if (!reg.ReadValue(root, Join(candidate, r.checkSub), r.checkItem, bytes)) return false;
    if (bytes.size() > lumbrix::kRegBufferSize) return false;
    // The text runs to the first zero byte or to the end of the data: the 8 bytes "yes\0junk" and
    // the 3 bytes "yes" both give "yes". Letter case counts.
    return std::string(bytes.c_str(), std::min(std::strlen(bytes.c_str()), bytes.size())) == r.checkValue;
}

// isStart marks the case in which the rule acts on its start key itself. Values and sub keys may
// then go, but a type-3 rule must leave the key.
struct Candidate {
    std::string path;  // below the root
    bool isStart;
};

// The parent keys a rule acts on, in the registry as it stands, checks aside.
std::vector<Candidate> Candidates(const FakeRegistry& reg, RegistryRoot root, const RandomRule& r) {
    std::vector<Candidate> out;
    if (!Exists(reg, root, r.start)) return out;
    // Unchecked rules and rules with a named parent have one candidate at most. Start P with
    // parent a gives P\a; an unchecked rule with no parent gives P itself, with isStart set. A
    // checked rule with no parent goes on to the subkeys of the start key.
    if (r.doubleCheck == 0 || !r.parent.empty()) {
        if (Exists(reg, root, Join(r.start, r.parent)))
            out.push_back({Join(r.start, r.parent), r.parent.empty()});
        return out;
    }
    for (const std::string& name : reg.SubkeyNames(root, r.start))
        out.push_back({Join(r.start, name), false});
    return out;
}

// Snapshot lines without their data.
std::set<std::string> Bare(const std::set<std::string>& lines) {
    std::set<std::string> out;
    for (const std::string& line : lines) out.insert(line.substr(0, line.find('=')));
    return out;
}

void CheckLedger(const FakeRegistry& reg) {
    EXPECT_EQ(reg.Misuse(), std::vector<std::string>{});
    EXPECT_EQ(reg.OpenCount(), reg.CloseCount());
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// Starts its own Generator, so calls with the same seed build equal registries. The test compares
// three of them and depends on that.
void Build(FakeRegistry& reg, unsigned seed) {
    Generator g(seed);
    g.Tree(reg, lumbrix::RegistryRoot::CurrentUser, "P", 3);
    g.Tree(reg, lumbrix::RegistryRoot::LocalMachine, "P", 2);
    reg.SetCallBudget(200000);
}

// Each seed builds the same registry three times: one takes all rules in a single run, one stays
// untouched to list what the rules name, and one takes the rules one at a time.
TEST(RegCleanerProperty, RandomRegistriesAndRules) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Generator g(seed * 7919u);
        std::vector<RandomRule> rules(static_cast<std::size_t>(g.Int(1, 4)));
        for (RandomRule& rule : rules) rule = g.Rule();

        // The whole file in one run.
        FakeRegistry whole;
        Build(whole, seed);
        const std::set<std::string> initial = Bare(whole.Snapshot());
        std::string ini = "[Del_Registry]\nDel_RegNum=" + std::to_string(rules.size()) + "\n";
        for (std::size_t n = 0; n < rules.size(); ++n) ini += rules[n].Section(static_cast<int>(n));
        {
            FakeProfile profile;
            profile.SetFile("rules.dat", ini);
            lumbrix::CRegCleaner cleaner(whole, profile);
            cleaner.CleanRegistry("rules.dat");
        }
        CheckLedger(whole);

        // Nothing is deleted that no rule names: every line that went is a
        // named value, or a named key (with its values).
        std::set<std::string> namedKeys, namedValues;
        {
            FakeRegistry fresh;
            Build(fresh, seed);
            // Checks are not applied here, so the two sets may hold more than was deleted. Since
            // nothing may appear during a run, whatever a later rule finds was already in this
            // untouched registry.
            for (const RandomRule& r : rules) {
                const lumbrix::RegistryRoot root = lumbrix::CRegCleaner::RootKeyFromName(r.rootName);
                for (const Candidate& c : Candidates(fresh, root, r)) {
                    const std::string target = Join(c.path, r.checkSub);
                    if (r.type == 1) {
                        for (int k = 0; k < r.itemNum; ++k) {
                            const std::string line = fresh.ValueLine(root, target, r.ItemName(k));
                            if (!line.empty()) namedValues.insert(line);
                        }
                    } else if (r.type == 2 && !r.checkSub.empty()) {
                        namedKeys.insert(fresh.KeyLine(root, target));
                    } else if (r.type == 3 && !c.isStart) {
                        namedKeys.insert(fresh.KeyLine(root, c.path));
                    }
                }
            }
        }
        const std::set<std::string> final = Bare(whole.Snapshot());
        for (const std::string& line : initial) {
            if (final.count(line) != 0) continue;
            // The line of a value is cut down to its key, so values that went with a named key are
            // accepted. A subkey is not: it has to be named itself, as a key that still has
            // subkeys cannot be deleted.
            const std::string key = line.substr(0, line.find(" @"));
            EXPECT_TRUE(namedValues.count(line) != 0 || namedKeys.count(key) != 0)
                << line << " was deleted, but no rule names it";
        }
        for (const std::string& line : final) EXPECT_TRUE(initial.count(line) != 0) << line << " appeared";

        // One rule at a time: what a rule names and passes its check is gone.
        FakeRegistry stepwise;
        Build(stepwise, seed);
        for (std::size_t n = 0; n < rules.size(); ++n) {
            const RandomRule& r = rules[n];
            SCOPED_TRACE(testing::Message() << "rule " << n << ":\n" << r.Section(0));
            const lumbrix::RegistryRoot root = lumbrix::CRegCleaner::RootKeyFromName(r.rootName);
            struct Expectation {
                std::string what;
                std::string path;
                std::string value;
                bool isValue;
            };
            std::vector<Expectation> gone;
            // Worked out before the rule runs and on what the earlier rules left, since both the
            // candidates and their checks may have changed.
            for (const Candidate& c : Candidates(stepwise, root, r)) {
                if (r.doubleCheck != 0 && !CheckPasses(stepwise, root, c.path, r)) continue;
                const std::string target = Join(c.path, r.checkSub);
                if (r.type == 1 && Exists(stepwise, root, target)) {
                    for (int k = 0; k < r.itemNum; ++k)
                        gone.push_back({"value", target, r.ItemName(k), true});
                } else if (r.type == 2 && !r.checkSub.empty() && stepwise.Deletable(root, target)) {
                    gone.push_back({"sub key", target, "", false});
                } else if (r.type == 3 && !c.isStart && stepwise.Deletable(root, c.path)) {
                    gone.push_back({"parent key", c.path, "", false});
                }
            }
            const std::string startLine = stepwise.KeyLine(root, r.start);

            FakeProfile profile;
            profile.SetFile("one.dat", "[Del_Registry]\nDel_RegNum=1\n" + r.Section(0));
            lumbrix::CRegCleaner cleaner(stepwise, profile);
            cleaner.CleanRegistry("one.dat");
            CheckLedger(stepwise);

            for (const Expectation& e : gone) {
                if (e.isValue) {
                    EXPECT_EQ(stepwise.ValueLine(root, e.path, e.value), "")
                        << "value " << e.value << " of " << e.path;
                } else {
                    EXPECT_FALSE(Exists(stepwise, root, e.path)) << e.what << " " << e.path;
                }
            }
            EXPECT_EQ(stepwise.KeyLine(root, r.start), startLine) << "the start key itself is never deleted";
        }
        // The full snapshots, data included, must agree. A setting carried over from one rule to
        // the next in the single run would show up here.
        EXPECT_EQ(stepwise.Snapshot(), whole.Snapshot());
    }
}

// A walk of delete type 3 over random runs of siblings, some of which pass the
// check, some cannot be deleted: each subkey is visited exactly once, each one
// that passes and can go is gone, and the rest stay.
TEST(RegCleanerProperty, WalkOverRandomSiblingsVisitsEachOnce) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Generator g(seed);
        FakeRegistry reg;
        reg.AddKey(lumbrix::RegistryRoot::CurrentUser, "W");
        const int count = g.Int(0, 12);
        std::vector<std::pair<std::string, bool>> expectGone;
        for (int i = 0; i < count; ++i) {
            const std::string path = "W\\s" + std::to_string(10 + i);
            const bool passes = g.Int(0, 4) < 3;
            reg.SetString(lumbrix::RegistryRoot::CurrentUser, path, "Marker", passes ? "yes" : "no");
            bool deletable = true;
            if (g.Int(0, 6) == 0) {
                reg.DenyDelete(lumbrix::RegistryRoot::CurrentUser, path);
                deletable = false;
            } else if (g.Int(0, 8) == 0) {
                reg.AddKey(lumbrix::RegistryRoot::CurrentUser, path + "\\child");
                deletable = false;
            }
            expectGone.emplace_back(path, passes && deletable);
        }
        reg.SetCallBudget(100000);
        FakeProfile profile;
        profile.SetFile("w.dat",
                        "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                        "Del_StartKey=W\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n");
        lumbrix::CRegCleaner cleaner(reg, profile);
        cleaner.CleanRegistry("w.dat");

        CheckLedger(reg);
        for (const auto& [path, gone] : expectGone)
            EXPECT_EQ(reg.HasKey(lumbrix::RegistryRoot::CurrentUser, path), !gone) << path;
        // A walk over 12 subkeys makes 13 reads. Passing over a neighbour after a deletion would
        // make fewer, and starting again from the first would make more.
        EXPECT_EQ(reg.EnumCalls(), count + 1) << "one name read per subkey and one that ends the walk";
    }
}

}  // namespace
}  // namespace lumbrix_test
