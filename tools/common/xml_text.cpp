#include "xml_text.h"

namespace tools {

namespace {

std::string Escaped(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            default:
                break;
        }
        if (attribute) {
            if (c == '"') {
                out += "&quot;";
                continue;
            }
            if (c == '\'') {
                out += "&apos;";
                continue;
            }
            if (c == '\t' || c == '\n' || c == '\r') {
                out += "&#" + std::to_string(byte) + ";";
                continue;
            }
        }
        if (byte >= 0x80) {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        } else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";  // U+FFFD: no XML 1.0 document can hold this byte
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string XmlText(std::string_view text) { return Escaped(text, false); }

std::string XmlAttribute(std::string_view text) { return Escaped(text, true); }

}  // namespace tools
