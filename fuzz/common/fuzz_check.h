#pragma once
// A broken property ends the run as a sanitizer report does: a message on
// standard error, then abort(), which libFuzzer and the corpus replay both
// report as a crash of the input that caused it.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    std::abort();
}

}  // namespace fuzz
