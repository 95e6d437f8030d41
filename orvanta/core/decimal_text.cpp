#include "decimal_text.h"

#include <climits>

namespace orvanta {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Magnitude of the leading digits of text[pos...], capped just past INT_MAX + 1.
long long DigitsMagnitude(std::string_view text, std::size_t pos) {
    constexpr long long kCap = static_cast<long long>(INT_MAX) + 2;
    long long value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > kCap) value = kCap;
    }
    return value;
}

int Saturate(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int ParseDecimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const long long magnitude = DigitsMagnitude(text, pos);
    return Saturate(negative ? -magnitude : magnitude);
}

int ParseDigits(std::string_view text) { return Saturate(DigitsMagnitude(text, 0)); }

int BoundedCount(int value, int limit) { return value > limit ? limit : value; }

std::string FormatDecimal(int value) { return std::to_string(value); }

}  // namespace orvanta
