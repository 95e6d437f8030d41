#pragma once
// A small writer of JSON text for the tools' --json output: objects, arrays,
// strings, integers and booleans, written in order, with commas placed.
// Texts are the programs' ANSI bytes: bytes from 0x80 up are written as
// \u00XX (read as Latin-1), so the output is always valid JSON.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class JsonWriter {
public:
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

    std::string m_text;
    std::vector<bool> m_hasMember;  // per open object/array: something written already
    bool m_afterKey = false;
};

}  // namespace tools
