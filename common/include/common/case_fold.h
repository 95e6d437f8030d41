#pragma once
// The one rule of the tree for comparing names without regard to case:
// Orvanta's command-line flags, and where lumbrix-check models how the
// platform compares names (the profile's sections and keys, the dry run's
// registry paths). The programs themselves leave the profile and registry
// names to the platform's own functions, which fold over Unicode; over text
// in Windows-1252 this rule is meant to tell names apart as they do (the
// end-to-end comparisons against Wine's functions are the judge). A-Z and
// the accented letters of that code page fold to lower case, every other
// byte is itself, whatever the C library's locale.
#include <string>
#include <string_view>

namespace common {

unsigned char FoldCase(unsigned char c);

// `text` with every byte folded: two names are the same to the platform when
// their folded forms are equal.
std::string FoldedName(std::string_view text);

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace common
