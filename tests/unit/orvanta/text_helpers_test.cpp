#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "orvanta/core/decimal_text.h"
#include "orvanta/core/dialog_values.h"
#include "orvanta/core/pane_text.h"

namespace orvanta {
namespace {

TEST(PaneTextTest, NineHundredEntriesNoLineBreak) {
    const std::string text = BuildPaneText();
    EXPECT_EQ(text.size(), 11590u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(0, 24), " TESTING0   TESTING1   T");
    EXPECT_EQ(text.substr(text.size() - 13), " TESTING899  ");
    // Every entry in order, none with a leading zero.
    std::size_t pos = 0;
    for (int n = 0; n < 900; ++n) {
        const std::string entry = " TESTING" + std::to_string(n) + "  ";
        ASSERT_EQ(text.compare(pos, entry.size(), entry), 0) << "entry " << n;
        pos += entry.size();
    }
    EXPECT_EQ(pos, text.size());
}

TEST(DecimalTextTest, ConversionTable) {
    struct Row {
        int line;
        const char* text;
        int value;
    };
    const Row rows[] = {
        {__LINE__, "", 0},
        {__LINE__, "abc", 0},
        {__LINE__, "12", 12},
        {__LINE__, "  \t42", 42},
        {__LINE__, "-7", -7},
        {__LINE__, "+8", 8},
        {__LINE__, " - 8", 0},
        {__LINE__, "12x34", 12},
        {__LINE__, "007", 7},
        {__LINE__, "2147483647", INT_MAX},
        {__LINE__, "2147483648", INT_MAX},
        {__LINE__, "99999999999999999999999999", INT_MAX},
        {__LINE__, "-2147483648", INT_MIN},
        {__LINE__, "-2147483649", INT_MIN},
        {__LINE__, "-99999999999999999999999999", INT_MIN},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line << ": '" << r.text << "'");
        EXPECT_EQ(ParseDecimal(r.text), r.value);
    }
    EXPECT_EQ(ParseDigits(" 5"), 0);
    EXPECT_EQ(ParseDigits("-5"), 0);
    EXPECT_EQ(ParseDigits("55x"), 55);
}

TEST(DialogValuesTest, DriverNameCutAt39) {
    RunSettingsRecord s;
    const std::string typed(50, 'd');
    StoreDriverNameFromDialog(s, typed);
    EXPECT_EQ(std::string(s.szDriverName), typed.substr(0, 39));
    StoreDriverNameFromDialog(s, "");
    EXPECT_STREQ(s.szDriverName, "");
    StoreDriverNameFromDialog(s, "modemsim");
    EXPECT_STREQ(s.szDriverName, "modemsim");
}

TEST(DialogValuesTest, SettingsFieldsRoundTripAndConvert) {
    RunSettingsRecord s;
    SettingsFieldTexts fields = LoadSettingsFields(s);
    EXPECT_EQ(fields.moveRepeat, "2");
    EXPECT_EQ(fields.scrollRepeat, "1");
    EXPECT_EQ(fields.moveSpeed, "20");
    EXPECT_EQ(fields.scrollSpeed, "1");
    StoreSettingsFields(s, fields);
    EXPECT_EQ(s.nMoveSpeed, 20);  // the hidden field is stored back unchanged

    fields = {"5", "", "x", "99999999999"};
    StoreSettingsFields(s, fields);
    EXPECT_EQ(s.nMoveRepeat, 5);
    EXPECT_EQ(s.nScrollRepeat, 0);
    EXPECT_EQ(s.nMoveSpeed, 0);
    EXPECT_EQ(s.nScrollSpeed, kScrollSpeedLimit);

    // Counts and speeds past their bounds are stored as the bounds.
    fields = {"2147483647", " +101", "1001", "21"};
    StoreSettingsFields(s, fields);
    EXPECT_EQ(s.nMoveRepeat, 1000);
    EXPECT_EQ(s.nScrollRepeat, 100);
    EXPECT_EQ(s.nMoveSpeed, 1000);
    EXPECT_EQ(s.nScrollSpeed, 20);
}

}  // namespace
}  // namespace orvanta
