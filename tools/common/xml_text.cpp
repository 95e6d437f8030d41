/*
 * Escapes text for XML in one pass for both contexts: each character is decoded, replaced by a
 * reference where markup needs it, and otherwise encoded again. The attribute flag adds the quotes
 * and the white space that a parser would change.
 */
#include "xml_text.h"

#include "utf8_text.h"

namespace tools {

namespace {

// Surrogates and values past U+10FFFF need no test here, since NextUtf8 returns neither.
bool XmlCanHold(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

std::string Escaped(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    // NextUtf8 moves `at` by at least one byte, so the loop ends on invalid input too.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextUtf8(text, at);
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
                out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
                continue;
            }
        }
        AppendUtf8(out, XmlCanHold(c) ? c : kReplacementCharacter);
    }
    return out;
}

}  // namespace

std::string XmlText(std::string_view text) { return Escaped(text, false); }

std::string XmlAttribute(std::string_view text) { return Escaped(text, true); }

}  // namespace tools
