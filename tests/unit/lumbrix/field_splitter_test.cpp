// Splitting an item value into its fields: by characters, one separator per
// round, no trimming, the last field for a number past the end or below 1,
// and at most 200 rounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "lumbrix/core/field_splitter.h"

namespace {

using lumbrix::CFieldSplitter;

const lumbrix::SingleByteCodePage kAnsi;
const lumbrix::ShiftJisCodePage kShiftJis;

constexpr char kSentinel[] = "\xbd\xbd-untouched";

std::string Fields(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += (i == first ? "f" : ",f") + std::to_string(i);
    return text;
}

struct Row {
    int line;
    std::string source;
    int field;
    const lumbrix::CodePage* codePage;
    std::string expected;
};

TEST(FieldSplitter, PicksTheFieldsItemValuesAreMadeOf) {
    const std::vector<Row> rows = {
        {__LINE__, "C:\\app\\x.exe", 1, &kAnsi, "C:\\app\\x.exe"},
        {__LINE__, "C:\\app\\x.exe", 2, &kAnsi, "C:\\app\\x.exe"},  // no comma: same text twice
        {__LINE__, "cmd,name,extra", 1, &kAnsi, "cmd"},
        {__LINE__, "cmd,name,extra", 2, &kAnsi, "name"},
        {__LINE__, "cmd,name,extra", 3, &kAnsi, "extra"},
        {__LINE__, "cmd,name,extra", 4, &kAnsi, "extra"},  // fewer fields than asked: the last
        {__LINE__, "cmd,name,extra", 0, &kAnsi, "extra"},
        {__LINE__, "cmd,name,extra", -1, &kAnsi, "extra"},
        {__LINE__, "cmd,name,extra", INT_MIN, &kAnsi, "extra"},
        {__LINE__, ",name", 1, &kAnsi, ""},
        {__LINE__, ",name", 2, &kAnsi, "name"},
        {__LINE__, "cmd,", 1, &kAnsi, "cmd"},
        {__LINE__, "cmd,", 2, &kAnsi, ""},
        {__LINE__, ",,x", 2, &kAnsi, ""},
        {__LINE__, "", 1, &kAnsi, ""},
        {__LINE__, " cmd , name ", 1, &kAnsi, " cmd "},  // blanks stay
        {__LINE__, " cmd , name ", 2, &kAnsi, " name "},
        {__LINE__, "\"a\",\"b\"", 2, &kAnsi, "\"b\""},  // no unquoting
        // A double-byte character whose second byte is a comma is one character.
        {__LINE__, "\x81,cmd,name", 1, &kShiftJis, "\x81,cmd"},
        {__LINE__, "\x81,cmd,name", 2, &kShiftJis, "name"},
        // The same bytes under a single-byte code page: the comma separates.
        {__LINE__, "\x81,cmd,name", 1, &kAnsi, "\x81"},
        {__LINE__, "\x81,cmd,name", 2, &kAnsi, "cmd"},
        // Real Shift-JIS text: "\x95\x5c" and "\x83\x5b" hold '\' and '[' as second bytes.
        {__LINE__, "C:\\\x95\x5c\\a.exe,\x83\x5b\x83\x60", 2, &kShiftJis, "\x83\x5b\x83\x60"},
        // A lead byte at the very end stands alone.
        {__LINE__, "abc\x81", 1, &kShiftJis, "abc\x81"},
        {__LINE__, "a,\x81", 2, &kShiftJis, "\x81"},
        // The 200-round limit.
        {__LINE__, Fields(1, 260), 200, &kAnsi, "f200"},
        {__LINE__, Fields(1, 260), 201, &kAnsi, kSentinel},  // round 201 never comes
        {__LINE__, Fields(1, 260), 0, &kAnsi, kSentinel},
        {__LINE__, Fields(1, 200), 0, &kAnsi, "f200"},  // round 200 finds no separator
        {__LINE__, Fields(1, 200), 250, &kAnsi, "f200"},
        {__LINE__, Fields(1, 201), 250, &kAnsi, kSentinel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ", field " << row.field);
        char output[600];
        std::memcpy(output, kSentinel, sizeof(kSentinel));
        CFieldSplitter(*row.codePage).GetField(row.source.c_str(), output, sizeof(output), ",", row.field);
        EXPECT_EQ(std::string(output), row.expected);
    }
}

TEST(FieldSplitter, AnySeparatorOfTheSetSplits) {
    char output[32] = "";
    CFieldSplitter(kAnsi).GetField("a;b,c", output, sizeof(output), ",;", 2);
    EXPECT_STREQ(output, "b");
}

TEST(FieldSplitter, ALongFieldIsCutToTheOutputAndNothingIsWrittenPastIt) {
    char output[16];
    std::memset(output, 0xbd, sizeof(output));
    CFieldSplitter(kAnsi).GetField("abcdefghijklmnop,x", output, 8, ",", 1);
    EXPECT_STREQ(output, "abcdefg");
    for (std::size_t i = 8; i < sizeof(output); ++i)
        EXPECT_EQ(static_cast<unsigned char>(output[i]), 0xbd) << i;
}

}  // namespace

TEST(FieldSplitter, ACutUnderADoubleByteCodePageKeepsWholeCharactersOnly) {
    struct Case {
        int line;
        const char* source;
        std::size_t outputSize;
        const char* expected;
    };
    const Case cases[] = {
        // 7 bytes fit: "ab" and two double-byte characters; the third would be cut in half.
        {__LINE__, "ab\x83\x5b\x83\x60\x83\x61,x", 8, "ab\x83\x5b\x83\x60"},
        {__LINE__, "ab\x83\x5b\x83\x60\x83\x61", 8, "ab\x83\x5b\x83\x60"},
        {__LINE__, "abc\x83\x5b\x83\x60,x", 8, "abc\x83\x5b\x83\x60"},
        {__LINE__, "abcd\x83\x5b\x83\x60,x", 8, "abcd\x83\x5b"},
        {__LINE__, "\x83\x5b", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char output[16];
        std::memset(output, 0xbd, sizeof(output));
        CFieldSplitter(kShiftJis).GetField(c.source, output, c.outputSize, ",", 1);
        EXPECT_STREQ(output, c.expected);
    }
}
