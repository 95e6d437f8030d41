#include "json_writer.h"

#include <cstdio>

#include "utf8_text.h"

namespace tools {

void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back()) m_text += ',';
        m_hasMember.back() = true;
    }
}

void JsonWriter::Quoted(std::string_view text) {
    m_text += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c =
            m_encoding == TextEncoding::Utf8 ? NextUtf8(text, at) : static_cast<unsigned char>(text[at++]);
        if (c == '"' || c == '\\') {
            m_text += '\\';
            m_text += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Beyond the basic plane: a surrogate pair, as JSON spells it.
            const bool pair = c >= 0x10000;
            const char32_t high = pair ? 0xD800 + ((c - 0x10000) >> 10) : c;
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(high));
            m_text += escaped;
            if (pair) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x",
                              static_cast<unsigned>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                m_text += escaped;
            }
        } else {
            m_text += static_cast<char>(c);
        }
    }
    m_text += '"';
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    m_hasMember.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    m_hasMember.pop_back();
    m_text += '}';
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_hasMember.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_hasMember.pop_back();
    m_text += ']';
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    Quoted(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    m_text += "null";
    return *this;
}

}  // namespace tools
