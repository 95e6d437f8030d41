#pragma once
// Text for the tools' XML outputs (--junit): character data and attribute
// values escaped so that the document stays well-formed whatever the text
// holds. Texts are UTF-8 and are written as the characters they are (the
// document is UTF-8 too); a byte that is no valid UTF-8, and a character
// that XML 1.0 cannot carry at all (control characters, U+FFFE, U+FFFF), is
// written as U+FFFD.
#include <string>
#include <string_view>

namespace tools {

// For element content: & < > escaped.
std::string XmlText(std::string_view text);

// For an attribute value in double quotes: also " and ', and tab, line feed
// and carriage return as character references (so that they survive the
// parser's normalisation of attribute values).
std::string XmlAttribute(std::string_view text);

}  // namespace tools
