// The case folding of the tree: the platform's fixed rules, not the C
// library's locale.
#include "common/case_fold.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(CaseFold, LettersOfWindows1252FoldAndNothingElseDoes) {
    const struct {
        unsigned char in;
        unsigned char out;
    } rows[] = {
        {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},   {'[', '['},   {'0', '0'},
        {0xc0, 0xe0}, {0xde, 0xfe}, {0xd7, 0xd7}, {0xdf, 0xdf}, {0xf7, 0xf7}, {0x8a, 0x9a},
        {0x8c, 0x9c}, {0x8e, 0x9e}, {0x9f, 0xff}, {0x8b, 0x8b}, {0x83, 0x83}, {0x00, 0x00},
    };
    for (const auto& row : rows) EXPECT_EQ(common::FoldCase(row.in), row.out) << int(row.in);
}

TEST(CaseFold, NamesCompareWithoutRegardToCase) {
    EXPECT_TRUE(common::EqualNoCase("Del_Registry_", "DEL_registry_"));
    EXPECT_TRUE(common::EqualNoCase("manual", "MANUAL"));
    EXPECT_TRUE(common::EqualNoCase("\xc9t\xe9", "\xe9T\xc9"));  // Été, ÉTÉ
    EXPECT_FALSE(common::EqualNoCase("A", "AA"));
    EXPECT_FALSE(common::EqualNoCase("\xd7", "\xf7"));  // × is no letter
    EXPECT_FALSE(common::EqualNoCase("Del_Item1", "Del_Item2"));
    EXPECT_EQ(common::FoldedName("Software\\WOW6432Node"), "software\\wow6432node");
}

// The profile functions' rule: A-Z alone fold, accented letters are names of their own.
TEST(CaseFold, ProfileNamesFoldAToZAlone) {
    EXPECT_TRUE(common::EqualNoAsciiCase("Del_Registry_", "DEL_registry_"));
    EXPECT_FALSE(common::EqualNoAsciiCase("\xc9t\xe9", "\xe9T\xc9"));
    EXPECT_FALSE(common::EqualNoAsciiCase("\x8a", "\x9a"));
    EXPECT_FALSE(common::EqualNoAsciiCase("A", "AA"));
    EXPECT_EQ(common::AsciiFoldedName("CAF\xc9 [X]"), "caf\xc9 [x]");
}

// A locale whose rules differ for I (Turkish) changes nothing.
TEST(CaseFold, TheLocaleDoesNotMatter) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    for (const char* name : {"tr_TR.ISO-8859-9", "tr_TR.UTF-8", "C.UTF-8", "C"}) {
        if (std::setlocale(LC_CTYPE, name) == nullptr) continue;
        EXPECT_EQ(common::FoldCase('I'), 'i') << name;
        EXPECT_EQ(common::FoldCase(0xdd), 0xfd) << name;
        EXPECT_TRUE(common::EqualNoCase("FILE", "file")) << name;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
