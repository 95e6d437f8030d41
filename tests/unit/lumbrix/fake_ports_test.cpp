// The in-memory registry and profile behave as Wine's do. The same facts are
// read from the real registry and profile functions by `regclean_runner
// selfcheck` in tests/e2e/test_registry_cleanup.py; keep the two in step.
#include <gtest/gtest.h>

#include <string>

#include "fake_profile.h"
#include "fake_registry.h"
#include "progman_fakes.h"

namespace lumbrix_test {
namespace {

using lumbrix::RegistryRoot;

// Pins down how the in-memory registry, profile and window list answer edge cases that other tests
// rely on. The registry tests build a tree, open keys starting from a root handle, act through
// those handles and close them again. The profile tests ask for strings and integers with a
// default that differs from the stored value, so a miss cannot pass for a hit. Names joins the
// subkeys found from index 0 up to the first failure into one comma-separated line, so a single
// comparison covers both order and completeness.
std::string Names(FakeRegistry& reg, RegKey key) {
    std::string list;
    std::string name;
    for (std::uint32_t i = 0; reg.EnumKey(key, i, name); ++i) list += (i ? "," : "") + name;
    return list;
}

TEST(FakeRegistryAsPlatform, OpeningWithEmptyAndOddPaths) {
    FakeRegistry reg;
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Base");
    RegKey base = lumbrix::kNoRegKey;
    ASSERT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "Software\\Base", base));
    RegKey same = lumbrix::kNoRegKey;
    // An empty path gives back the handle passed in, not a new one. It adds nothing to the open
    // count and must not be closed a second time.
    EXPECT_TRUE(reg.OpenKey(base, "", same));
    EXPECT_EQ(same, base);
    // Cleared so that the next comparison cannot pass on the handle left from the previous open.
    same = lumbrix::kNoRegKey;
    EXPECT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "", same));
    EXPECT_EQ(same, reg.Root(RegistryRoot::CurrentUser));
    // A leading backslash makes the open fail, whereas a trailing one is accepted, as the open of
    // "SOFTWARE\base\" shows; that one also ignores case.
    EXPECT_FALSE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "\\Software\\Base", same));
    RegKey other = lumbrix::kNoRegKey;
    EXPECT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "SOFTWARE\\base\\", other));
    reg.CloseKey(other);
    reg.CloseKey(base);
    // Only base and other count as opens; the two successful opens with an empty path do not.
    EXPECT_EQ(reg.OpenCount(), 2);
    EXPECT_EQ(reg.CloseCount(), 2);
    EXPECT_TRUE(reg.Misuse().empty());
}

TEST(FakeRegistryAsPlatform, EnumerationOrderAndDeletion) {
    FakeRegistry reg;
    for (const char* name :
         {"b", "a_", "aB", "AZ", "a0", "_x", "[k", "~t", "Zeta", "alpha", "a", "A1", "a-b", "a`"})
        reg.AddKey(RegistryRoot::CurrentUser, std::string("Base\\order\\") + name);
    reg.AddKey(RegistryRoot::CurrentUser, "Base\\parent\\child");
    // A key with a 256-character name can exist and its parent can be opened, but enumerating it
    // fails, as checked near the end.
    reg.AddKey(RegistryRoot::CurrentUser, std::string("Base\\longnames\\") + std::string(256, 'k'));
    reg.AddKey(RegistryRoot::CurrentUser, "Base\\self");
    RegKey base = lumbrix::kNoRegKey, order = lumbrix::kNoRegKey, longNames = lumbrix::kNoRegKey,
           self = lumbrix::kNoRegKey;
    ASSERT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "Base", base));
    ASSERT_TRUE(reg.OpenKey(base, "order", order));
    ASSERT_TRUE(reg.OpenKey(base, "longnames", longNames));
    ASSERT_TRUE(reg.OpenKey(base, "self", self));

    // Sorted by lowered characters, not by order of creation. Lowering is what puts "[" and "_"
    // ahead of the letters: both come after "Z" but before "a". It also places "AZ" after "alpha".
    EXPECT_EQ(Names(reg, order), "[k,_x,a,a-b,a0,A1,a_,a`,aB,alpha,AZ,b,Zeta,~t");
    EXPECT_TRUE(reg.DeleteKey(order, "a0"));
    EXPECT_EQ(Names(reg, order), "[k,_x,a,a-b,A1,a_,a`,aB,alpha,AZ,b,Zeta,~t");
    std::string atFive;
    // Deleting "a0" at index 4 moves the later names down by one, so "a_" goes from index 6 to 5.
    // Code that deletes while counting upwards would skip a key.
    EXPECT_TRUE(reg.EnumKey(order, 5, atFive));
    EXPECT_EQ(atFive, "a_");
    // Names with bytes above 0x7f: their lowered UTF-16 code units give the order.
    RegKey accented = lumbrix::kNoRegKey;
    for (const char* name : {"z", "\xe9", "\x9a", "\xc1", "\x80", "\xff", "\xb5"})
        reg.AddKey(RegistryRoot::CurrentUser, std::string("Base\\fold_order\\") + name);
    ASSERT_TRUE(reg.OpenKey(base, "fold_order", accented));
    // In code page 1252 the byte 0x9a is U+0161 and 0x80 is U+20AC, so both sort after 0xff, which
    // is U+00FF, although their bytes are smaller. The byte 0xc1 is lowered to U+00E1 and lands
    // before 0xe9.
    EXPECT_EQ(Names(reg, accented), "z,\xb5,\xc1,\xe9,\xff,\x9a,\x80");
    reg.CloseKey(accented);

    // A key that still has a subkey is not deleted, and it stays in place.
    EXPECT_FALSE(reg.DeleteKey(base, "parent"));
    EXPECT_TRUE(reg.HasKey(RegistryRoot::CurrentUser, "Base\\parent"));
    // An empty path deletes the key behind the handle itself. The handle stays open: enumerating
    // through it fails, but it still has to be closed, and doing so is no misuse.
    EXPECT_TRUE(reg.DeleteKey(self, ""));
    EXPECT_FALSE(reg.HasKey(RegistryRoot::CurrentUser, "Base\\self"));
    std::string none;
    EXPECT_FALSE(reg.EnumKey(self, 0, none));
    EXPECT_FALSE(reg.DeleteKey(base, "missing"));
    EXPECT_FALSE(reg.EnumKey(longNames, 0, none));

    for (RegKey key : {self, longNames, order, base}) reg.CloseKey(key);
    EXPECT_TRUE(reg.Misuse().empty());
}

TEST(FakeRegistryAsPlatform, ValueReadsAndDeletes) {
    FakeRegistry reg;
    // SetString stores a terminator as well, so 255 characters take 256 bytes and just fit the
    // buffer, while 256 characters take 257 and fail. SetValue stores the bytes as given, so its
    // limit lies between 256 and 257, and "abc" reads back as 3 bytes.
    reg.SetString(RegistryRoot::CurrentUser, "Base", "sz255", std::string(255, 'x'));
    reg.SetString(RegistryRoot::CurrentUser, "Base", "sz256", std::string(256, 'y'));
    reg.SetValue(RegistryRoot::CurrentUser, "Base", "bin256", std::string(256, 'q'));
    reg.SetValue(RegistryRoot::CurrentUser, "Base", "bin257", std::string(257, 'q'));
    reg.SetValue(RegistryRoot::CurrentUser, "Base", "nozero", "abc");
    reg.SetString(RegistryRoot::CurrentUser, "Base", "", "unnamed");
    RegKey base = lumbrix::kNoRegKey;
    ASSERT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "Base", base));
    const struct {
        const char* name;
        std::string result;
    } rows[] = {
        {"sz255", "ok:256"}, {"sz256", "fail"}, {"bin256", "ok:256"}, {"bin257", "fail"},
        {"nozero", "ok:3"},  {"", "ok:8"},      {"NOZERO", "ok:3"},   {"missing", "fail"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lumbrix::RegValueBuffer buffer;
        buffer.fill(0xbd);
        // Size works both ways: it goes in as the room in the buffer and comes back as the bytes
        // stored. It therefore has to be set again for every read.
        std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        const bool ok = reg.QueryValue(base, row.name, buffer, size);
        EXPECT_EQ(ok ? "ok:" + std::to_string(size) : std::string("fail"), row.result);
    }
    EXPECT_TRUE(reg.DeleteValue(base, ""));
    // The unnamed value is deleted like a named one, so a second attempt finds nothing and fails.
    EXPECT_FALSE(reg.DeleteValue(base, ""));
    EXPECT_TRUE(reg.DeleteValue(base, "SZ255"));
    reg.CloseKey(base);
}

TEST(FakeProfileAsPlatform, TextsAndIntegers) {
    FakeProfile profile;
    profile.SetFile("f.ini", "[Sec]\nlong=" + std::string(300, 'z') +
                                 "\nneg=-1\nhex=0x10\nlead=  12abc\nempty=\nword=abc\n quoted = \"q v\" \n");
    // The size argument includes the terminator: 256 returns at most 255 characters, and 512 is
    // enough for all 300.
    EXPECT_EQ(profile.GetString("f.ini", "Sec", "long", "", 256).size(), 255u);
    EXPECT_EQ(profile.GetString("f.ini", "Sec", "long", "", 512).size(), 300u);
    EXPECT_EQ(profile.GetString("f.ini", "SEC", "LONG", "", 4), "zzz");
    // Blanks around the key and the value are dropped, and so is the pair of quotes, but the blank
    // inside the quotes stays.
    EXPECT_EQ(profile.GetString("f.ini", "Sec", "quoted", "", 256), "q v");
    EXPECT_EQ(profile.GetString("f.ini", "Sec", "nope", "dflt", 256), "dflt");
    // A default is cut to the buffer just as a stored value is.
    EXPECT_EQ(profile.GetString("f.ini", "Sec", "nope", std::string(300, 'd'), 256).size(), 255u);
    EXPECT_EQ(profile.GetString("none.ini", "Sec", "long", "dflt", 256), "dflt");
    // The file's size, as given (the real file of the same facts has CR LF line ends: 382 bytes).
    EXPECT_EQ(profile.FileBytes("f.ini"), 374u);
    EXPECT_EQ(profile.FileBytes("none.ini"), 0u);
    const struct {
        const char* key;
        std::int32_t value;
    } ints[] = {{"neg", -1}, {"hex", 16}, {"lead", 12}, {"empty", 77}, {"word", 0}, {"nope", 77}};
    // Leading blanks are skipped and digits are read up to the first other character, so "  12abc"
    // gives 12. An empty value returns the default like a missing key, but text without digits
    // gives 0.
    for (const auto& row : ints) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(profile.GetInt("f.ini", "Sec", row.key, 77), row.value);
    }
}

// Where a parser of its own would go wrong: the fake reads as the platform.
TEST(FakeProfileAsPlatform, ReadsLinesAndNamesAsThePlatformDoes) {
    FakeProfile profile;
    // A hex escape swallows any hex digits that follow it, so the character after an accented byte
    // in these literals must not be one; here it is "]" or "=".
    profile.SetFile("f.ini", "orphan=1\n[Caf\xc9]\n;c=2\nupper=0X1F\nvt=\v7\v\nn\xc9=\xe9\n");
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } texts[] = {
        {"", "orphan", "1"},  // keys before the first section: the nameless one
        {"Caf\xc9", "orphan", "d"},   {"Caf\xc9", ";c", "2"},  // ';' starts no comment
        {"CAF\xc9", "N\xc9", "\xe9"},                          // A-Z fold
        {"caf\xe9", "n\xc9", "d"},  // E acute does not: 0xc9 and 0xe9 are two names here
        {"Caf\xc9", "vt", "7"},     // VT is a blank around a value
    };
    for (const auto& row : texts) {
        SCOPED_TRACE(std::string(row.section) + "|" + row.key);
        EXPECT_EQ(profile.GetString("f.ini", row.section, row.key, "d", 256), row.text);
    }
    // Reading stops at the "X", which leaves the 0 before it. A result of 77 would mean the key
    // was not found.
    EXPECT_EQ(profile.GetInt("f.ini", "Caf\xc9", "upper", 77), 0);  // only a lower-case 0x prefix
    EXPECT_EQ(profile.GetInt("f.ini", "Caf\xc9", "vt", 77), 7);
}

// Names asked for in another case than they were made with: the registry and
// the window titles fold the accented letters of code page 1252 too, the
// profile functions A-Z alone (regclean_selfcheck's kFoldPairs, the same rows).
TEST(FakesAsPlatform, NamesInAnotherCaseAccentedLettersIncluded) {
    const struct {
        const char* created;
        const char* asked;
        bool registryAndWindowsFold;
        bool profileFolds;
    } rows[] = {
        {"Abc", "aBC", true, true},
        {"Caf\xc9", "CAF\xe9", true, false},                    // E acute
        {"\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff", true, false},  // S caron, OE, Z caron, Y diaeresis
        {"\xc0\xde", "\xe0\xfe", true, false},                  // the ends of the accented capitals
        {"\xd7", "\xf7", false, false},                         // multiplication and division signs
    };
    // The signs 0xd7 and 0xf7 lie 0x20 apart just like most accented pairs, so a fold that only
    // adds 0x20 would wrongly join them. The pair 0x9f and 0xff is 0x60 apart, and such a fold
    // would miss it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.created);
        FakeRegistry reg;
        reg.SetString(RegistryRoot::CurrentUser, std::string("Base\\") + row.created, row.created, "x");
        RegKey base = lumbrix::kNoRegKey;
        ASSERT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "Base", base));
        RegKey key = lumbrix::kNoRegKey;
        EXPECT_EQ(reg.OpenKey(base, row.asked, key), row.registryAndWindowsFold) << "the key";
        // In the rows where the names must not match, the open fails and there is no handle to
        // close.
        if (key != lumbrix::kNoRegKey) reg.CloseKey(key);
        // The key is given by its created name, so only the match of the value name is tested
        // here.
        EXPECT_EQ(reg.HasValue(RegistryRoot::CurrentUser, std::string("Base\\") + row.created, row.asked),
                  row.registryAndWindowsFold)
            << "the value";
        reg.CloseKey(base);

        FakeProfile profile;
        profile.SetFile("f.ini", std::string("[") + row.created + "]\n" + row.created + "=1\n");
        // The file stores 1 and the reads below pass 0 as default, so "0" means that the name was
        // not matched.
        const std::string found = row.profileFolds ? "1" : "0";
        // Only the section changes case here, and only the key in the next check, so a failure
        // shows which of the two was matched wrongly.
        EXPECT_EQ(profile.GetString("f.ini", row.asked, row.created, "0", 256), found) << "the section";
        EXPECT_EQ(profile.GetString("f.ini", row.created, row.asked, "0", 256), found) << "the key";

        FakeClock clock;
        FakeWindows windows(clock);
        const lumbrix::WindowHandle window = windows.AddWindow(row.created);
        EXPECT_EQ(windows.FindTopLevel(row.asked) == window, row.registryAndWindowsFold) << "the window";
    }
}

}  // namespace
}  // namespace lumbrix_test
