// The portable profile reader reads as Wine's GetPrivateProfileStringA /
// GetPrivateProfileIntA do. Every row here was also read through Wine's own
// functions (tests/e2e/test_lumbrix_check.py compares the two on such files).
#include <gtest/gtest.h>

#include <string>

#include "tools/lumbrix_analysis/profile_text.h"

namespace {

using lumbrix_analysis::ProfileText;

struct StringRead {
    int line;
    std::string file;
    std::string section;
    std::string key;
    std::string defaultText;
    std::size_t size;
    std::string expected;
};

TEST(ProfileText, StringsReadAsThePlatformReadsThem) {
    const std::string dup = "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\nj=4\r\n[A]\r\nj=5\r\n";
    const std::string blanks =
        "  [ Sec ]  \r\n key  =  value  with  blanks  \r\n[Sec2]\n\tk\t=\tv\t\n[Sec3]\r\nk=\r\n";
    const std::string quotes =
        "[Q]\r\na=\"quoted\"\r\nb='single'\r\nc=\"mismatch'\r\nd=\"\"\r\ne=\"\r\nf=\"abcdef\"\r\ng= \" inner "
        "\" \r\n";
    const std::string crlf = "[S]\ra=1\rb=2\n[T]\r\r\nc=3\n\n\rd=4\r\n\r\n[U]\n\re=5";
    const std::string odd = "orphan=1\r\n[S]\r\n;c=2\r\nnoequals\r\nx==y\r\n=empty\r\n";
    const std::string headers = "[A] trailing\r\nk=1\r\n[B]x]\r\nk=2\r\n[C\r\nk=3\r\n[]\r\nk=4\r\n";
    const std::string zero = std::string("[S]\r\nk=ab\0cd\r\nn\0x=1\r\n", 21);
    const std::string nbsp = "[S]\r\nk\xa0=\xa0v\xa0\r\nz=\x1az\x1a\r\n";
    const std::string sjis = "[FoldItem]\r\n0=C:\\\x83\x76\\a.exe,\x95\x5c\x81\x40\r\n";
    const StringRead rows[] = {
        {__LINE__, dup, "A", "k", "", 256, "1"},
        {__LINE__, dup, "a", "K", "", 256, "1"},
        {__LINE__, dup, "A", "j", "def", 256, "def"},  // only the first section of a name is searched
        {__LINE__, blanks, "Sec", "key", "d", 256, "value  with  blanks"},
        {__LINE__, blanks, " Sec ", "key", "d", 256, "value  with  blanks"},
        {__LINE__, blanks, "Sec2", " k ", "", 256, "v"},
        {__LINE__, blanks, "Sec3", "k", "d", 256, ""},  // present and empty: not the default
        {__LINE__, quotes, "Q", "a", "", 256, "quoted"},
        {__LINE__, quotes, "Q", "b", "", 256, "single"},
        {__LINE__, quotes, "Q", "c", "", 256, "\"mismatch'"},
        {__LINE__, quotes, "Q", "d", "", 256, ""},
        {__LINE__, quotes, "Q", "e", "", 256, "\""},
        {__LINE__, quotes, "Q", "f", "", 6, "abcde"},
        {__LINE__, quotes, "Q", "f", "", 7, "abcde"},  // a cut just short of the closing quote loses one more
        {__LINE__, quotes, "Q", "f", "", 8, "abcdef"},
        {__LINE__, quotes, "Q", "g", "", 256, " inner "},
        {__LINE__, quotes, "Q", "missing", "\"dq\"  ", 256, "dq"},
        {__LINE__, quotes, "Q", "d", "", 1, ""},
        {__LINE__, crlf, "S", "a", "", 256, "1"},
        {__LINE__, crlf, "S", "b", "none", 256, "2"},
        {__LINE__, crlf, "T", "d", "", 256, "4"},
        {__LINE__, crlf, "U", "e", "", 256, "5"},
        {__LINE__, odd, "", "orphan", "d", 256, "1"},
        {__LINE__, odd, "S", "orphan", "d", 256, "d"},
        {__LINE__, odd, "S", ";c", "", 256, "2"},  // ';' starts no comment
        {__LINE__, odd, "S", "noequals", "d", 256, "d"},
        {__LINE__, odd, "S", "x", "", 256, "=y"},
        {__LINE__, headers, "A", "k", "", 256, "1"},
        {__LINE__, headers, "B]x", "k", "", 256, "2"},
        {__LINE__, headers, "B", "k", "d", 256, "d"},
        {__LINE__, headers, "B]x", "[C", "d", 256, "d"},  // a key without '=': missing
        {__LINE__, zero, "S", "k", "", 256, "ab"},
        {__LINE__, zero, "S", "n", "", 256, "1"},
        {__LINE__, nbsp, "S", "k\xa0", "", 256, "\xa0v\xa0"},
        {__LINE__, nbsp, "S", "z", "", 256, "z"},
        {__LINE__, sjis, "FoldItem", "0", "", 512, "C:\\\x83\x76\\a.exe,\x95\x5c\x81\x40"},
        {__LINE__, sjis, "foldItem", "0", "", 8, "C:\\\x83\x76\\a"},
        {__LINE__, "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "d", 256, "v"},
        {__LINE__, std::string("[L]\r\nv=") + std::string(600, 'v'), "L", "v", "", 256,
         std::string(255, 'v')},
    };
    for (const StringRead& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        const ProfileText text(row.file);
        EXPECT_EQ(text.GetString(row.section, row.key, row.defaultText, row.size), row.expected);
    }
}

TEST(ProfileText, IntegersReadAsThePlatformReadsThem) {
    struct Row {
        int line;
        std::string value;
        std::int32_t expected;
    };
    const Row rows[] = {
        {__LINE__, "12abc", 12},
        {__LINE__, "abc", 0},
        {__LINE__, "-1", -1},
        {__LINE__, " 0x1F", 31},
        {__LINE__, "0X1F", 0},
        {__LINE__, "0b101", 5},
        {__LINE__, "0o17", 15},
        {__LINE__, "+7", 7},
        {__LINE__, "\"42\"", 42},
        {__LINE__, "4294967297", 1},
        {__LINE__, "2147483648", -2147483647 - 1},
        {__LINE__, "- 5", 0},
        {__LINE__, "0x", 0},
        {__LINE__, "", -7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        const ProfileText text("[N]\r\nk=" + row.value + "\r\n");
        EXPECT_EQ(text.GetInt("N", "k", -7), row.expected);
    }
    // Read through 30 characters: 29 ones, wrapped at 32 bits.
    std::uint32_t wrapped = 0;
    for (int i = 0; i < 29; ++i) wrapped = wrapped * 10 + 1;
    EXPECT_EQ(ProfileText("[N]\r\nk=" + std::string(40, '1')).GetInt("N", "k", -7),
              static_cast<std::int32_t>(wrapped));
    EXPECT_EQ(ProfileText("[N]\r\n").GetInt("N", "missing", -7), -7);
}

TEST(ProfileText, SectionsAndKeysKeepTheirLines) {
    const ProfileText text(
        "; head\r\n\r\n[Program Group]\r\nFoldName=G\n[FoldItem]\rNumOfFoldItem=1\r\n0=a,b\r\n");
    ASSERT_NE(text.FindSection("program group"), nullptr);
    EXPECT_EQ(text.FindSection("Program Group")->line, 3);
    EXPECT_EQ(text.FindKey("Program Group", "FoldName")->line, 4);
    EXPECT_EQ(text.FindSection("FoldItem")->line, 5);
    EXPECT_EQ(text.FindKey("FoldItem", "NumOfFoldItem")->line, 6);
    EXPECT_EQ(text.FindKey("FoldItem", "0")->line, 7);
    EXPECT_EQ(text.FindKey("", "; head")->line, 1);
}

TEST(ProfileText, ReaderPortServesFilesByPathAndMissingFilesGiveDefaults) {
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", ProfileText("[S]\r\nk=\"v\"\r\nn=5\r\n"));
    EXPECT_EQ(reader.GetString("C:\\app\\Lumbrix.dat", "S", "k", "d", 256), "v");
    EXPECT_EQ(reader.GetInt("C:\\app\\Lumbrix.dat", "s", "N", 1), 5);
    // No file: the default, cut, trailing blanks dropped, its quotes kept.
    EXPECT_EQ(reader.GetString("C:\\other.dat", "S", "k", "\"NULL\"  ", 256), "\"NULL\"");
    EXPECT_EQ(reader.GetString("C:\\other.dat", "S", "k", "NULL", 3), "NU");
    EXPECT_EQ(reader.GetInt("C:\\other.dat", "S", "n", 9), 9);
}

TEST(ProfileText, EncodingsAreRecognised) {
    EXPECT_EQ(ProfileText("[S]").Encoding(), lumbrix_analysis::ProfileEncoding::Ansi);
    EXPECT_EQ(ProfileText("\xEF\xBB\xBF[S]").Encoding(), lumbrix_analysis::ProfileEncoding::Utf8Bom);
    const ProfileText utf16(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0", 18));
    EXPECT_EQ(utf16.Encoding(), lumbrix_analysis::ProfileEncoding::Utf16);
    EXPECT_EQ(utf16.GetString("S", "k", "", 256), "v");
}

}  // namespace
