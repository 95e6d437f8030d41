#pragma once
// Names compared as the platform compares them, without regard to case:
// the profile functions, the registry and the programs' own flags all fold
// letters the same fixed way, whatever the C library's locale. A-Z and the
// letters of Windows-1252 fold to lower case; every other byte is itself.
#include <string>
#include <string_view>

namespace common {

unsigned char FoldCase(unsigned char c);

// `text` with every byte folded: two names are the same to the platform when
// their folded forms are equal.
std::string FoldedName(std::string_view text);

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace common
