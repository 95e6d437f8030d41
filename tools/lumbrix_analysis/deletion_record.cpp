#include "deletion_record.h"

#include <map>
#include <set>
#include <utility>

#include "common/case_fold.h"

namespace lumbrix_analysis {

namespace {

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A key or a strict ancestor of it is in `keys` (folded paths).
bool Covered(const std::set<std::string>& keys, std::string folded, bool self) {
    if (!self) folded = ParentOf(folded);
    while (!folded.empty()) {
        if (keys.count(folded) != 0) return true;
        folded = ParentOf(folded);
    }
    return false;
}

// The registry folds the case of value names: A-Z and the Latin-1 letters
// the dry run's code page folds alike.
char16_t FoldUnit(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

bool SameValueName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldUnit(a[i]) != FoldUnit(b[i])) return false;
    return true;
}

bool HasLineEnd(const std::u16string& text) { return text.find_first_of(u"\r\n") != std::u16string::npos; }

class Writer {
public:
    explicit Writer(RecordSource& source) : m_source(source) {}

    bool Key(const std::string& path) {
        const std::u16string wide = m_source.Widen(path);
        if (wide.empty() || HasLineEnd(wide))
            return Fail("the key '" + path + "' cannot be written in the format");
        Append(u"\r\n[" + wide + u"]\r\n");
        ++m_summary.keys;
        return Bounded();
    }

    bool Value(const std::string& keyPath, const RecordedValue& value) {
        if (HasLineEnd(value.name)) return Fail("a value of '" + keyPath + "' has a line end in its name");
        Append(value.name.empty() ? u"@" : u"\"" + Escaped(value.name) + u"\"");
        Append(u"=");
        AppendData(value);
        Append(u"\r\n");
        ++m_summary.values;
        return Bounded();
    }

    bool Fail(std::string why) {
        m_why = std::move(why);
        return false;
    }

    std::u16string& Text() { return m_text; }
    RecordSummary Summary() const { return m_summary; }
    const std::string& Why() const { return m_why; }

private:
    static std::u16string Escaped(const std::u16string& text) {
        std::u16string out;
        for (const char16_t c : text) {
            if (c == u'\\' || c == u'"') out += u'\\';
            out += c;
        }
        return out;
    }

    // A string value's text when regedit's quoted form holds it exactly: one
    // terminating zero, no other zero, no line end.
    static bool AsQuotedText(const RecordedValue& value, std::u16string& text) {
        const std::vector<std::uint8_t>& data = value.data;
        if (value.type != kRegSz || data.size() < 2 || data.size() % 2 != 0) return false;
        text.clear();
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (text.back() != u'\0') return false;
        text.pop_back();
        return text.find(u'\0') == std::u16string::npos && !HasLineEnd(text);
    }

    void AppendData(const RecordedValue& value) {
        static const char16_t kDigits[] = u"0123456789abcdef";
        std::u16string text;
        if (AsQuotedText(value, text)) {
            Append(u"\"" + Escaped(text) + u"\"");
            return;
        }
        if (value.type == kRegDword && value.data.size() == 4) {
            std::uint32_t number = 0;
            for (std::size_t i = 4; i-- > 0;) number = (number << 8) | value.data[i];
            std::u16string digits(u"dword:00000000");
            for (std::size_t i = 0; i < 8; ++i) digits[6 + i] = kDigits[(number >> (28 - 4 * i)) & 0xF];
            Append(digits);
            return;
        }
        if (value.type == 3) {
            Append(u"hex:");
        } else {
            std::u16string type;
            for (std::uint32_t t = value.type; t != 0 || type.empty(); t >>= 4)
                type.insert(type.begin(), kDigits[t & 0xF]);
            Append(u"hex(" + type + u"):");
        }
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0) m_text += u',';
            m_text += kDigits[value.data[i] >> 4];
            m_text += kDigits[value.data[i] & 0xF];
        }
    }

    void Append(const std::u16string& text) { m_text += text; }

    bool Bounded() {
        if (m_text.size() * 2 > kMaxRecordBytes)
            return Fail("the record would be larger than " + std::to_string(kMaxRecordBytes) + " bytes");
        if (m_summary.keys > kMaxRecordKeys)
            return Fail("the record would hold more than " + std::to_string(kMaxRecordKeys) + " keys");
        return true;
    }

    RecordSource& m_source;
    std::u16string m_text;
    RecordSummary m_summary;
    std::string m_why;
};

// The key at `path` and everything below it, parents first.
bool WriteTree(Writer& writer, RecordSource& source, const std::string& path) {
    // Depth-first with an explicit stack: (path, depth), the next one on top.
    std::vector<std::pair<std::string, std::size_t>> stack{{path, 0}};
    while (!stack.empty()) {
        auto [key, depth] = std::move(stack.back());
        stack.pop_back();
        if (depth > kMaxRecordDepth)
            return writer.Fail("'" + key + "' lies deeper than the registry nests keys");
        std::vector<RecordedValue> values;
        std::vector<std::string> subkeys;
        std::string why;
        if (!source.ReadKey(key, kMaxRecordValuesPerKey, kMaxRecordValueBytes, values, subkeys, why))
            return writer.Fail("'" + key + "' cannot be read: " + why);
        if (!writer.Key(key)) return false;
        for (const RecordedValue& value : values)
            if (!writer.Value(key, value)) return false;
        if (stack.size() + subkeys.size() > kMaxRecordKeys)
            return writer.Fail("the record would hold more than " + std::to_string(kMaxRecordKeys) + " keys");
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
            stack.emplace_back(key + "\\" + *it, depth + 1);
    }
    return true;
}

}  // namespace

bool BuildDeletionRecord(const DryRunRegistry& dryRun, bool stopped, RecordSource& source,
                         std::u16string& text, RecordSummary& summary, std::string& why) {
    if (stopped) {
        why = "the dry run did not finish, so the record would be incomplete";
        return false;
    }
    const std::vector<DryRunDeletion>& deletions = dryRun.Deletions();
    if (dryRun.KeysDeleted() + dryRun.ValuesDeleted() != deletions.size()) {
        why = "the clean-up deletes more than the " + std::to_string(kMaxListedDeletions) +
              " keys and values a dry run lists, so the record would be incomplete";
        return false;
    }
    std::set<std::string> deletedKeys;
    for (const DryRunDeletion& deletion : deletions)
        if (!deletion.isValue) deletedKeys.insert(common::FoldedName(dryRun.KeyPath(deletion.key)));

    // Each deleted key whole, unless a key above it goes too; then the values
    // deleted alone, by key, in the order of the run.
    Writer writer(source);
    writer.Text() = u"Windows Registry Editor Version 5.00\r\n";
    std::vector<std::uint32_t> valueKeys;
    std::map<std::uint32_t, std::vector<std::string>> valuesOf;
    for (const DryRunDeletion& deletion : deletions) {
        const std::string& path = dryRun.KeyPath(deletion.key);
        const std::string folded = common::FoldedName(path);
        if (!deletion.isValue) {
            if (!Covered(deletedKeys, folded, false) && !WriteTree(writer, source, path)) {
                why = writer.Why();
                return false;
            }
        } else if (!Covered(deletedKeys, folded, true)) {
            auto& names = valuesOf[deletion.key];
            if (names.empty()) valueKeys.push_back(deletion.key);
            names.push_back(deletion.value);
        }
    }
    for (const std::uint32_t key : valueKeys) {
        const std::string& path = dryRun.KeyPath(key);
        std::vector<RecordedValue> values;
        std::vector<std::string> subkeys;
        std::string readWhy;
        if (!source.ReadKey(path, kMaxRecordValuesPerKey, kMaxRecordValueBytes, values, subkeys, readWhy)) {
            why = "'" + path + "' cannot be read: " + readWhy;
            return false;
        }
        if (!writer.Key(path)) {
            why = writer.Why();
            return false;
        }
        for (const std::string& name : valuesOf[key]) {
            const std::u16string wide = source.Widen(name);
            const RecordedValue* found = nullptr;
            for (const RecordedValue& value : values)
                if (SameValueName(value.name, wide)) found = &value;
            if (found == nullptr) {
                why = "the value '" + name + "' of '" + path + "' cannot be read";
                return false;
            }
            if (!writer.Value(path, *found)) {
                why = writer.Why();
                return false;
            }
        }
    }
    text = std::move(writer.Text());
    summary = writer.Summary();
    return true;
}

std::string RecordFileBytes(const std::u16string& text) {
    std::string bytes("\xff\xfe", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

}  // namespace lumbrix_analysis
