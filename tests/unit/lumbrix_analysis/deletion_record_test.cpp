// The record of a dry run's deletions: what it holds (each deleted key whole,
// values deleted alone, every type in regedit's form) and when it refuses to
// be written rather than be incomplete.
#include "tools/lumbrix_analysis/deletion_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dry_run_fakes.h"
#include "tests/unit/lumbrix/fake_registry.h"

namespace lumbrix_test {
namespace {

using lumbrix::RegistryRoot;
using lumbrix::RegKey;

// UTF-16 text of the A-function form: each character and a zero, then two zeros.
std::string Wide(const std::string& text) {
    std::string bytes;
    // Braces make a string of two characters, c and a zero; parentheses would read c as a repeat
    // count. An empty text still yields the two closing zeros.
    for (const char c : text) bytes += std::string{c, '\0'};
    return bytes + std::string(2, '\0');
}

// The record's source over the in-memory registry: values in their stored
// order, with the types given here (REG_SZ when none is given), as the
// platform reads them.
class FakeRecordSource : public lumbrix_analysis::RecordSource {
public:
    explicit FakeRecordSource(FakeRegistry& registry) : m_registry(registry) {}
    // The unnamed value's entry ends in the backslash. Lookup is by exact spelling, so an entry
    // must match the case of the path asked for and of the stored name.
    std::map<std::string, std::uint32_t> types;  // "path\name" below the root
    std::string unreadable;                      // a key path that cannot be read

    bool ReadKey(const std::string& path, std::size_t maxValues, std::size_t maxData,
                 std::vector<lumbrix_analysis::RecordedValue>& values, std::vector<std::string>& subkeys,
                 std::string& why) override {
        const std::string prefix = "HKEY_CURRENT_USER\\";
        // Every path must start with this root and its backslash: substr throws when the path is
        // shorter than the prefix.
        const std::string below = path.substr(prefix.size());
        if (path == unreadable || !m_registry.HasKey(RegistryRoot::CurrentUser, below)) {
            why = "error 5";
            return false;
        }
        values.clear();
        for (const std::string& name : m_registry.ValueNames(RegistryRoot::CurrentUser, below)) {
            std::string bytes;
            m_registry.ReadValue(RegistryRoot::CurrentUser, below, name, bytes);
            // Both limits are checked before the value is added, so values never holds more than
            // maxValues entries, nor one with more than maxData bytes.
            if (values.size() == maxValues || bytes.size() > maxData) return false;
            // Without a type, the last stored byte is taken off as the terminating zero and the
            // rest is widened: "1.0" and its zero, 4 bytes, become 8. Empty data stays empty,
            // because the final cut to twice the stored size, here 0, also drops the two zeros
            // Wide adds. With a type, the bytes pass through as they are.
            const auto type = types.find(below + "\\" + name);
            // Without a type: a text the A functions wrote, which the W functions read in UTF-16.
            if (type == types.end())
                bytes = Wide(bytes.substr(0, bytes.size() - 1)).substr(0, bytes.size() * 2);
            values.push_back({Widen(name), type == types.end() ? lumbrix_analysis::kRegSz : type->second,
                              std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        }
        subkeys = m_registry.SubkeyNames(RegistryRoot::CurrentUser, below);
        return true;
    }
    std::u16string Widen(const std::string& text) override {
        return std::u16string(text.begin(), text.end());  // the tests' names are ASCII
    }

private:
    FakeRegistry& m_registry;
};

// Keeps only the low byte of each unit, which is enough for the ASCII records compared here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The order of the members matters: real is built first because the others are constructed over
// it. The source reads real and not dry, so what the dry run takes as gone can still be read for
// the record.
class DeletionRecordTest : public testing::Test {
protected:
    static constexpr RegistryRoot kRoot = RegistryRoot::CurrentUser;
    FakeRegistry real;
    FakeInspector inspector{real};
    lumbrix_analysis::DryRunRegistry dry{real, inspector};
    FakeRecordSource source{real};

    // A failure to open is reported but does not end the test, since ASSERT_TRUE cannot be used in
    // a function that returns a value. The caller closes the key.
    RegKey Open(const std::string& path) {
        RegKey key = lumbrix::kNoRegKey;
        EXPECT_TRUE(dry.OpenKey(dry.Root(kRoot), path, key)) << path;
        return key;
    }
    // The record's text, or "refused: why".
    std::string Record(bool stopped = false) {
        // Each call builds the record afresh from all that dry has listed so far, so a test can
        // delete more and ask again.
        std::u16string text;
        lumbrix_analysis::RecordSummary summary;
        std::string why;
        if (!lumbrix_analysis::BuildDeletionRecord(dry, stopped, source, text, summary, why))
            return "refused: " + why;
        return Narrow(text);
    }
};

TEST_F(DeletionRecordTest, HoldsEachDeletedKeyWholeAndTheValuesDeletedAloneAndNothingElse) {
    real.SetString(kRoot, "Software\\App\\Old", "Version", "1.0");
    real.SetString(kRoot, "Software\\App\\Old\\Deep\\Deeper", "Name", "x");
    real.SetString(kRoot, "Software\\App", "Stale", "gone");
    real.SetString(kRoot, "Software\\App", "Kept", "stays");
    real.SetString(kRoot, "Software\\Other", "Keep", "stays");
    const auto before = real.Snapshot();

    // As the clean-up deletes: the values alone, then the deepest key first.
    const RegKey app = Open("Software\\App");
    ASSERT_TRUE(dry.DeleteValue(app, "Stale"));
    // A key with subkeys left is refused, so Deeper has to go before Deep, and Deep before Old.
    // The answers are not looked at here; the count of 3 below catches a refusal.
    dry.DeleteKey(app, "Old\\Deep\\Deeper");
    dry.DeleteKey(app, "Old\\Deep");
    const RegKey old = Open("Software\\App\\Old");
    // An empty path deletes the key that the handle itself stands for.
    dry.DeleteKey(old, "");
    dry.CloseKey(old);
    dry.CloseKey(app);
    ASSERT_EQ(dry.KeysDeleted(), 3u);

    // The order is not that of the deletions: the deleted tree comes first, parent before child,
    // then the value deleted alone, though it went first. Deep has no values and still gets its
    // section, so that it would be created again. Kept and Software\Other do not appear.
    EXPECT_EQ(Record(),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\App\\Old]\r\n\"Version\"=\"1.0\"\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\App\\Old\\Deep]\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\App\\Old\\Deep\\Deeper]\r\n\"Name\"=\"x\"\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"Stale\"=\"gone\"\r\n");
    EXPECT_EQ(real.Snapshot(), before) << "the record only reads";
}

TEST_F(DeletionRecordTest, WritesEveryTypeSoThatRegImportGivesBackTheSameTypeAndBytes) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string bytes;
        const char* line;
    };
    // Data with zeros inside needs its length spelled out, or the string would end at the first
    // zero. The number in hex(...) is the type in hexadecimal, so type 11 gives hex(b), while type
    // 3 is written as plain hex. A dword is stored low byte first: 78 56 34 12 reads 12345678.
    // With only one byte it falls back to hex(4).
    const Case cases[] = {
        {"", lumbrix_analysis::kRegSz, Wide("unnamed"), "@=\"unnamed\""},
        {"Quote\"d\\", lumbrix_analysis::kRegSz, Wide("C:\\a \"b\""),
         "\"Quote\\\"d\\\\\"=\"C:\\\\a \\\"b\\\"\""},
        {"Empty", lumbrix_analysis::kRegSz, Wide(""), "\"Empty\"=\"\""},
        // Not regedit's quoted form: no terminating zero, a zero inside, a line end, an odd length.
        {"Unterminated", lumbrix_analysis::kRegSz, std::string("a\0", 2), "\"Unterminated\"=hex(1):61,00"},
        {"Inner zero", lumbrix_analysis::kRegSz, std::string("a\0\0\0b\0\0\0", 8),
         "\"Inner zero\"=hex(1):61,00,00,00,62,00,00,00"},
        {"Line end", lumbrix_analysis::kRegSz, std::string("\n\0\0\0", 4), "\"Line end\"=hex(1):0a,00,00,00"},
        {"Odd", lumbrix_analysis::kRegSz, std::string("a\0\0", 3), "\"Odd\"=hex(1):61,00,00"},
        {"Expand", 2, Wide("%X%"), "\"Expand\"=hex(2):25,00,58,00,25,00,00,00"},
        {"Binary", 3, std::string("\x01\xff", 2), "\"Binary\"=hex:01,ff"},
        {"No bytes", 3, "", "\"No bytes\"=hex:"},
        {"Dword", lumbrix_analysis::kRegDword, std::string("\x78\x56\x34\x12", 4),
         "\"Dword\"=dword:12345678"},
        {"Short dword", lumbrix_analysis::kRegDword, std::string("\x01", 1), "\"Short dword\"=hex(4):01"},
        {"Multi", 7, std::string("a\0\0\0\0\0", 6), "\"Multi\"=hex(7):61,00,00,00,00,00"},
        {"Qword", 11, std::string(8, '\x01'), "\"Qword\"=hex(b):01,01,01,01,01,01,01,01"},
        {"None", 0, std::string("\x00", 1), "\"None\"=hex(0):00"},
        {"Big type", 0x12345, "", "\"Big type\"=hex(12345):"},
    };
    std::string expected =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Types]\r\n";
    for (const Case& c : cases) {
        real.SetValue(kRoot, "Software\\Types", c.name, c.bytes);
        // The type is set even for REG_SZ, because a value without an entry would be widened again
        // by the source and the malformed texts would not arrive as given.
        source.types["Software\\Types\\" + std::string(c.name)] = c.type;
        expected += std::string(c.line) + "\r\n";
    }
    const RegKey software = Open("Software");
    dry.DeleteKey(software, "Types");
    dry.CloseKey(software);
    EXPECT_EQ(Record(), expected);
}

// The steps share one dry run whose deletions add up, so the key with the line end comes last:
// once listed, it makes every later record refused.
TEST_F(DeletionRecordTest, IsRefusedRatherThanIncomplete) {
    real.SetString(kRoot, "Software\\App\\Old", "V", "1");
    real.SetString(kRoot, "Software\\App\\Odd\nName", "V", "1");
    real.SetString(kRoot, "Software\\App", "Value", "1");
    const RegKey app = Open("Software\\App");

    // Nothing deleted: a record that restores nothing.
    EXPECT_EQ(Record(), "Windows Registry Editor Version 5.00\r\n");
    EXPECT_EQ(Record(true), "refused: the dry run did not finish, so the record would be incomplete");

    // Deleted as VALUE, but the record below must show the stored spelling, Value.
    ASSERT_TRUE(dry.DeleteValue(app, "VALUE"));
    source.unreadable = "HKEY_CURRENT_USER\\Software\\App";
    EXPECT_EQ(Record(), "refused: 'HKEY_CURRENT_USER\\Software\\App' cannot be read: error 5");
    source.unreadable.clear();
    EXPECT_EQ(Record(),
              "Windows Registry Editor Version "
              "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"Value\"=\"1\"\r\n")
        << "a value found by its name in any case";

    // The line end would split the bracketed line that names the key.
    dry.DeleteKey(app, "Odd\nName");
    EXPECT_EQ(
        Record(),
        "refused: the key 'HKEY_CURRENT_USER\\Software\\App\\Odd\nName' cannot be written in the format");
    dry.CloseKey(app);
}

TEST_F(DeletionRecordTest, IsRefusedWhenTheDryRunListsFewerDeletionsThanItCounts) {
    // The loop runs to the limit inclusive, so with a limit of 1000 it makes V0 to V1000, 1001
    // values. The last deletion still answers true but is only counted, and that difference is
    // what the record must notice.
    for (std::size_t i = 0; i <= lumbrix_analysis::kMaxListedDeletions; ++i)
        real.SetString(kRoot, "Software\\Many", "V" + std::to_string(i), "x");
    const RegKey many = Open("Software\\Many");
    for (std::size_t i = 0; i <= lumbrix_analysis::kMaxListedDeletions; ++i)
        ASSERT_TRUE(dry.DeleteValue(many, "V" + std::to_string(i)));
    dry.CloseKey(many);
    EXPECT_EQ(Record(),
              "refused: the clean-up deletes more than the 1000 keys and values a dry run lists, so the "
              "record would be incomplete");
}

TEST(DeletionRecordFile, IsUtf16LittleEndianWithAByteOrderMark) {
    // The literal is split after \xfe because the A that follows is itself a hex digit and would
    // be read into the escape. The 8 bytes are the mark FF FE, then 41 00, E9 00 and 2D 4E.
    EXPECT_EQ(lumbrix_analysis::RecordFileBytes(u"A\u00e9\u4e2d"), std::string("\xff\xfe"
                                                                               "A\0\xe9\0\x2d\x4e",
                                                                               8));
}

}  // namespace
}  // namespace lumbrix_test
