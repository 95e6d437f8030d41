// The counts of the configuration file that drive loops are bounded: rule
// counts and value counts far beyond any real file run up to their limit and
// no further, so that a count of 2147483647 ends in moments, not hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "lumbrix/core/config_limits.h"
#include "fake_profile.h"
#include "fake_registry.h"
#include "lumbrix/core/reg_cleaner.h"

namespace lumbrix_test {
namespace {

using lumbrix::CRegCleaner;
using lumbrix::kMaxRules;
using lumbrix::kMaxValuesPerRule;
using lumbrix::RegistryRoot;

// Gives CRegCleaner rule and value counts below, at and far beyond its limits, and judges the run
// from two sides: the reads logged by FakeProfile and the keys and values left in FakeRegistry. A
// run has its own registry and profile, and its ini text must be stored under kConfig before
// CleanRegistry is called with that path. Afterwards the cleaner still holds the last rule it ran,
// which CurrentRule exposes.
const char* const kConfig = "C:\\setup\\Lumbrix.dat";

// Matches the end of the log entry, so one key is counted across all sections. The leading bar in
// the suffix keeps out keys that merely end in the same letters.
long CountReads(const FakeProfile& profile, const std::string& suffix) {
    return std::count_if(profile.Reads().begin(), profile.Reads().end(), [&](const std::string& read) {
        // The length test must come first: the subtraction is unsigned and would wrap for a
        // shorter entry, and compare throws when its start lies past the end.
        return read.size() >= suffix.size() &&
               read.compare(read.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

TEST(CountsBounded, RuleCountsRunUpToTheLimit) {
    const struct {
        int line;
        std::string count;  // "Del_RegNum" as written in the file
        int rulesRun;
    } rows[] = {
        {__LINE__, "2147483647", kMaxRules},
        {__LINE__, "0x7fffffff", kMaxRules},
        {__LINE__, std::to_string(kMaxRules + 1), kMaxRules},
        {__LINE__, std::to_string(kMaxRules), kMaxRules},
        {__LINE__, std::to_string(kMaxRules - 1), kMaxRules - 1},
        {__LINE__, "3", 3},
        {__LINE__, "-2147483648", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": Del_RegNum=" << row.count);
        FakeRegistry reg;
        FakeProfile profile;
        // The file has no rule sections at all. A rule without a section still asks for its root
        // key, so counting those reads counts the rules run.
        profile.SetFile(kConfig, "[Del_Registry]\nDel_RegNum=" + row.count + "\n");
        CRegCleaner cleaner(reg, profile);
        cleaner.CleanRegistry(kConfig);
        // Each rule reads its root key first, once.
        EXPECT_EQ(CountReads(profile, "|Del_RootKey"), row.rulesRun);
        // A negative count runs no rule, so there is no last section to compare.
        if (row.rulesRun > 0) {
            // Sections are numbered from 0: three rules end at "Del_Registry_2".
            EXPECT_EQ(cleaner.CurrentRule().strSection, "Del_Registry_" + std::to_string(row.rulesRun - 1));
        }
    }
}

TEST(CountsBounded, TheLastRuleWithinTheLimitIsAppliedAndTheOneBeyondIsNot) {
    FakeRegistry reg;
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Limits\\Last");
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Limits\\Beyond");
    // With these settings a rule deletes the key that Del_CheckParentKey names, so whether that
    // key is still there tells whether the rule ran.
    const auto rule = [](int n, const char* key) {
        return "[Del_Registry_" + std::to_string(n) +
               "]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Limits\nDel_CheckParentKey=" + key +
               "\nDel_DoubleCheck=0\nDel_Type=3\n";
    };
    FakeProfile profile;
    // Numbering from 0 makes kMaxRules - 1 the last rule within the limit and kMaxRules the first
    // one beyond it. The rules before them have no section and delete nothing.
    profile.SetFile(kConfig, "[Del_Registry]\nDel_RegNum=2147483647\n" + rule(kMaxRules - 1, "Last") +
                                 rule(kMaxRules, "Beyond"));
    CRegCleaner cleaner(reg, profile);
    cleaner.CleanRegistry(kConfig);
    EXPECT_FALSE(reg.HasKey(RegistryRoot::CurrentUser, "Software\\Limits\\Last"));
    EXPECT_TRUE(reg.HasKey(RegistryRoot::CurrentUser, "Software\\Limits\\Beyond"));
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST(CountsBounded, ValueCountsDeleteUpToTheLimit) {
    const struct {
        int line;
        std::string count;  // "Del_ItemNum" as written in the file
        // Clamped from above only: a negative count is kept as read and simply deletes nothing.
        int itemNum;        // as the rule holds it
        int valuesDeleted;
    } rows[] = {
        {__LINE__, "2147483647", kMaxValuesPerRule, kMaxValuesPerRule},
        {__LINE__, std::to_string(kMaxValuesPerRule + 1), kMaxValuesPerRule, kMaxValuesPerRule},
        {__LINE__, std::to_string(kMaxValuesPerRule), kMaxValuesPerRule, kMaxValuesPerRule},
        {__LINE__, std::to_string(kMaxValuesPerRule - 1), kMaxValuesPerRule - 1, kMaxValuesPerRule - 1},
        {__LINE__, "2", 2, 2},
        {__LINE__, "-2147483648", INT32_MIN, 0},
    };
    // One more value in the key and in the file than the limit lets a rule name.
    std::string ini =
        "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
        "Del_StartKey=Software\\Values\nDel_DoubleCheck=0\n";
    for (int k = 0; k <= kMaxValuesPerRule; ++k)
        ini += "Del_Item" + std::to_string(k) + "=V" + std::to_string(k) + "\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": Del_ItemNum=" << row.count);
        // The run deletes values, so the next row needs a freshly filled registry.
        FakeRegistry reg;
        for (int k = 0; k <= kMaxValuesPerRule; ++k) {
            reg.SetString(RegistryRoot::CurrentUser, "Software\\Values", "V" + std::to_string(k), "x");
        }
        FakeProfile profile;
        // The count goes in last, which works because [Del_Registry_0] is still the open section
        // at the end of the text.
        profile.SetFile(kConfig, ini + "Del_ItemNum=" + row.count + "\n");
        CRegCleaner cleaner(reg, profile);
        cleaner.CleanRegistry(kConfig);

        EXPECT_EQ(cleaner.CurrentRule().nItemNum, row.itemNum);
        // Only the names that are acted on are read.
        const long nameReads =
            std::count_if(profile.Reads().begin(), profile.Reads().end(), [](const std::string& read) {
                // "|Del_Item" is 9 characters long, so the character at offset 9 tells
                // "Del_Item0", a value name, from "Del_ItemNum", the count.
                const std::size_t at = read.find("|Del_Item");
                return at != std::string::npos && at + 9 < read.size() &&
                       std::isdigit(static_cast<unsigned char>(read[at + 9]));
            });
        EXPECT_EQ(nameReads, row.valuesDeleted);
        int deleted = 0;
        for (int k = 0; k <= kMaxValuesPerRule; ++k) {
            const bool gone =
                !reg.HasValue(RegistryRoot::CurrentUser, "Software\\Values", "V" + std::to_string(k));
            // Values must go in order from V0: with a count of 2, V0 and V1 are gone and V2
            // onwards stay. Only mismatches are reported, by name.
            if (gone != (k < row.valuesDeleted)) ADD_FAILURE() << "V" << k << (gone ? " deleted" : " kept");
            deleted += gone ? 1 : 0;
        }
        EXPECT_EQ(deleted, row.valuesDeleted);
    }
}

}  // namespace
}  // namespace lumbrix_test
