// The shared bounded copy: what each choice leaves in the field, and that no
// byte past the field's capacity is ever written.
#include "common/bounded_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using common::CopyToField;
using common::FieldText;
using common::IfTooLong;
using namespace std::string_view_literals;

constexpr char kUnused = '\xbd';  // bytes the copy must not write

TEST(BoundedText, EveryChoiceOnTextsThatFitAndTextsThatDoNot) {
    const struct {
        int line;
        std::size_t capacity;  // of a field whose bytes start as "old\0" and kUnused after
        const char* text;
        const char* suffix;
        IfTooLong ifTooLong;
        bool fits;
        std::string_view field;  // the whole buffer afterwards, kUnused shown as '.'
    } rows[] = {
        // A text that fits is copied whole, whatever the choice.
        {__LINE__, 5, "abcd", "", IfTooLong::Cut, true, "abcd\0......"sv},
        {__LINE__, 5, "abcd", "", IfTooLong::LeaveUntouched, true, "abcd\0......"sv},
        {__LINE__, 5, "abcd", "", IfTooLong::Empty, true, "abcd\0......"sv},
        {__LINE__, 5, "ab", "cd", IfTooLong::LeaveUntouched, true, "abcd\0......"sv},
        {__LINE__, 5, "", "", IfTooLong::Empty, true, "\0ld\0......."sv},
        {__LINE__, 1, "", "", IfTooLong::Cut, true, "\0ld\0......."sv},
        // One character too many.
        {__LINE__, 5, "abcde", "", IfTooLong::Cut, false, "abcd\0......"sv},
        {__LINE__, 5, "abcde", "", IfTooLong::LeaveUntouched, false, "old\0......."sv},
        {__LINE__, 5, "abcde", "", IfTooLong::Empty, false, "\0ld\0......."sv},
        // The suffix counts: text and suffix fit together or not at all.
        {__LINE__, 5, "ab", "cde", IfTooLong::LeaveUntouched, false, "old\0......."sv},
        {__LINE__, 5, "ab", "cde", IfTooLong::Empty, false, "\0ld\0......."sv},
        {__LINE__, 5, "vwxyz", "q", IfTooLong::Cut, false, "vwxy\0......"sv},
        {__LINE__, 5, "v", "wxyz", IfTooLong::Cut, false, "vwxy\0......"sv},
        // A field with room for the terminator only.
        {__LINE__, 1, "a", "", IfTooLong::Cut, false, "\0ld\0......."sv},
        {__LINE__, 1, "a", "", IfTooLong::LeaveUntouched, false, "old\0......."sv},
        // A field of no size is never written.
        {__LINE__, 0, "a", "", IfTooLong::Cut, false, "old\0......."sv},
        {__LINE__, 0, "", "", IfTooLong::Empty, false, "old\0......."sv},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line);
        std::array<char, 11> buffer;
        buffer.fill(kUnused);
        std::memcpy(buffer.data(), "old", 4);
        EXPECT_EQ(CopyToField(buffer.data(), row.capacity, row.text, row.ifTooLong, row.suffix), row.fits);
        std::string seen(buffer.data(), buffer.size());
        for (char& c : seen) c = c == kUnused ? '.' : c;
        EXPECT_EQ(seen, row.field);
    }
}

TEST(BoundedText, ArrayFieldsTakeTheirCapacityFromTheirSize) {
    char field[4];
    std::memset(field, kUnused, sizeof field);
    EXPECT_FALSE(CopyToField(field, "abcdef", IfTooLong::Cut));
    EXPECT_STREQ(field, "abc");
    EXPECT_FALSE(CopyToField(field, "wxyz", IfTooLong::LeaveUntouched));
    EXPECT_STREQ(field, "abc");
    EXPECT_TRUE(CopyToField(field, "a", IfTooLong::Empty, "bc"));
    EXPECT_STREQ(field, "abc");
    EXPECT_FALSE(CopyToField(field, "a", IfTooLong::Empty, "bcd"));
    EXPECT_STREQ(field, "");
    EXPECT_FALSE(CopyToField(nullptr, 4, "a", IfTooLong::Cut));
}

TEST(BoundedText, FieldTextStopsAtTheTerminatorOrTheFieldsEnd) {
    const char terminated[6] = {'a', 'b', '\0', 'c', 'd', '\0'};
    const char full[3] = {'x', 'y', 'z'};
    const char empty[2] = {};
    EXPECT_EQ(FieldText(terminated), "ab");
    EXPECT_EQ(FieldText(full), "xyz");
    EXPECT_EQ(FieldText(empty), "");
}

}  // namespace
