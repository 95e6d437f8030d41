#pragma once
// Text for the tools' XML outputs (--junit): character data and attribute
// values escaped so that the document stays well-formed whatever the text
// holds. Texts are the programs' ANSI bytes: bytes from 0x80 up are read as
// Latin-1 and written as UTF-8 (the document's encoding), and control bytes
// that XML 1.0 cannot carry at all are written as U+FFFD.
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
