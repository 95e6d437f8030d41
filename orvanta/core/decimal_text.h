#pragma once
// Decimal integer text, as the command line's count forms and the settings
// dialog's fields use it. Out-of-range numbers saturate at INT_MAX / INT_MIN
// (what the C runtime's atoi gives on Windows), never undefined behaviour.
#include <string>
#include <string_view>

namespace orvanta {

// Leading white space skipped, an optional sign, then the digits up to the
// first other character; no digits gives 0.
int ParseDecimal(std::string_view text);

// The digits at the start of `text` (no blanks, no sign); none gives 0.
int ParseDigits(std::string_view text);

// `value`, or `limit` when it is larger (a count or speed from outside).
int BoundedCount(int value, int limit);

// Decimal text of `value` ("-12", "0").
std::string FormatDecimal(int value);

}  // namespace orvanta
