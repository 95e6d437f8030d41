#include "common/case_fold.h"

namespace common {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

template <unsigned char (*Fold)(unsigned char)>
std::string FoldedWith(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    return folded;
}

template <unsigned char (*Fold)(unsigned char)>
bool EqualWith(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace

// Lower case in code page 1252: A-Z, the accented capitals (not the
// multiplication sign), and the three capitals and the Y with diaeresis that
// sit at 0x8a-0x9f.
unsigned char FoldCase(unsigned char c) {
    if (c >= 0xc0 && c <= 0xde && c != 0xd7) return static_cast<unsigned char>(c + 32);
    if (c == 0x8a || c == 0x8c || c == 0x8e) return static_cast<unsigned char>(c + 16);
    if (c == 0x9f) return 0xff;
    return FoldAscii(c);
}

std::string FoldedName(std::string_view text) { return FoldedWith<FoldCase>(text); }

bool EqualNoCase(std::string_view a, std::string_view b) { return EqualWith<FoldCase>(a, b); }

std::string AsciiFoldedName(std::string_view text) { return FoldedWith<FoldAscii>(text); }

bool EqualNoAsciiCase(std::string_view a, std::string_view b) { return EqualWith<FoldAscii>(a, b); }

}  // namespace common
