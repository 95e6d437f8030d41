#pragma once
// The tree's rules for comparing names without regard to case, the
// platform's fixed rules whatever the C library's locale. The programs leave
// the registry, profile and window names to the platform's own functions;
// where lumbrix-check and the unit tests' fakes model those functions, and
// for Orvanta's command-line flags, they compare through these. Over text in
// Windows-1252 the platform has two rules (the end-to-end comparisons against
// Wine's functions are the judge: regclean_runner's self-check and
// profile_diff):
// - the registry's key and value names and FindWindowA's titles: A-Z and
//   the accented letters of that code page fold to lower case (FoldCase,
//   FoldedName, EqualNoCase);
// - the profile functions' section and key names: A-Z alone fold, so
//   "CAF\xc9" and "caf\xe9" are two names there (AsciiFoldedName,
//   EqualNoAsciiCase).
// Every other byte is itself.
#include <string>
#include <string_view>

namespace common {

unsigned char FoldCase(unsigned char c);

// `text` with every byte folded: two registry names are the same when their
// folded forms are equal.
std::string FoldedName(std::string_view text);

bool EqualNoCase(std::string_view a, std::string_view b);

// `text` with A-Z folded to lower case: two profile names are the same when
// these forms are equal.
std::string AsciiFoldedName(std::string_view text);

bool EqualNoAsciiCase(std::string_view a, std::string_view b);

}  // namespace common
