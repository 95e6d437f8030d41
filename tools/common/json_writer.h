#pragma once
// A small writer of JSON text for the tools' --json output: objects, arrays,
// strings, integers and booleans, written in order, with commas placed.
// Everything from 0x7f up is written as \uXXXX escapes, so the output is
// always valid JSON in ASCII. How the bytes of a text are read is the
// writer's encoding: the programs' ANSI bytes as Latin-1 (each byte one
// character), or UTF-8 (a byte that is no valid UTF-8 is U+FFFD).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class TextEncoding { Latin1, Utf8 };

class JsonWriter {
public:
    explicit JsonWriter(TextEncoding encoding = TextEncoding::Latin1) : m_encoding(encoding) {}
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the current object.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();
    void Quoted(std::string_view text);

    TextEncoding m_encoding;
    std::string m_text;
    std::vector<bool> m_hasMember;  // per open object/array: something written already
    bool m_afterKey = false;
};

}  // namespace tools
