#include "text.h"

void TextInit(TEXT* t, char* buf, ULONG cap) {
    t->buf = buf;
    t->cap = buf ? cap : 0;
    t->len = 0;
    if (buf && cap) buf[0] = 0;
}

void TextChar(TEXT* t, char c) {
    if (t->len + 1 < t->cap) {
        t->buf[t->len++] = c;
        t->buf[t->len] = 0;
    }
}

void TextStr(TEXT* t, const char* s) {
    while (*s) TextChar(t, *s++);
}

void TextDecPadded(TEXT* t, ULONG64 v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + (v % 10));
        v /= 10;
    } while (v && n < (int)sizeof(digits));
    while (n < width && n < (int)sizeof(digits)) digits[n++] = '0';
    while (n) TextChar(t, digits[--n]);
}

void TextDec(TEXT* t, ULONG64 v) { TextDecPadded(t, v, 0); }

void TextHex32(TEXT* t, ULONG v) {
    static const char hex[] = "0123456789abcdef";
    int shift;
    for (shift = 28; shift >= 0; shift -= 4) TextChar(t, hex[(v >> shift) & 0xF]);
}

void TextBytes(TEXT* t, const UCHAR* p, ULONG n) {
    static const char hex[] = "0123456789abcdef";
    ULONG i;
    for (i = 0; i < n; ++i) {
        TextChar(t, hex[p[i] >> 4]);
        TextChar(t, hex[p[i] & 0xF]);
    }
}

void TextMillis(TEXT* t, ULONG64 micros) {
    TextDec(t, micros / 1000);
    TextChar(t, '.');
    TextDecPadded(t, micros % 1000, 3);
}

ULONG ReadLe32(const UCHAR* p) {
    return (ULONG)p[0] | ((ULONG)p[1] << 8) | ((ULONG)p[2] << 16) | ((ULONG)p[3] << 24);
}

void WriteLe32(UCHAR* p, ULONG v) {
    p[0] = (UCHAR)v;
    p[1] = (UCHAR)(v >> 8);
    p[2] = (UCHAR)(v >> 16);
    p[3] = (UCHAR)(v >> 24);
}
