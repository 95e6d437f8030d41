/* Bounded text building for log lines (a driver has no C runtime). */
#ifndef MODEMSIM_TEXT_H
#define MODEMSIM_TEXT_H

#include "kernel.h"

/* A zero-terminated line that never grows past cap - 1 characters. */
typedef struct {
    char* buf;
    ULONG cap;
    ULONG len;
} TEXT;

void TextInit(TEXT* t, char* buf, ULONG cap);
void TextChar(TEXT* t, char c);
void TextStr(TEXT* t, const char* s);
void TextDec(TEXT* t, ULONG64 v);
void TextDecPadded(TEXT* t, ULONG64 v, int width);
void TextHex32(TEXT* t, ULONG v);
void TextBytes(TEXT* t, const UCHAR* p, ULONG n);
/* Microseconds as "<ms>.<3 digits>". */
void TextMillis(TEXT* t, ULONG64 micros);

ULONG ReadLe32(const UCHAR* p);
void WriteLe32(UCHAR* p, ULONG v);

#endif
