#pragma once
// Picks one field out of a text whose fields are separated by any one
// character of a separator set (an item value "command line,display name").
#include <cstddef>
#include <cstdint>

#include "code_page.h"

namespace lumbrix {

class CFieldSplitter {
public:
    // Rounds after which a field that was not reached leaves the output as it was.
    static constexpr int kMaxRounds = 200;

    explicit CFieldSplitter(const CodePage& codePage) : m_codePage(codePage) {}

    // Field `fieldNumber` (counted from 1) of `source` into `output` of
    // `outputSize` bytes, cut to the whole characters that fit. Searches by characters; skips exactly
    // one separator per round; no trimming, no unquoting. A text with fewer
    // fields than asked for, and a field number of 0 or below, give the last
    // field. After kMaxRounds rounds without an answer `output` is untouched.
    void GetField(const char* source, char* output, std::size_t outputSize, const char* separators,
                  std::int32_t fieldNumber) const;

private:
    const CodePage& m_codePage;
};

}  // namespace lumbrix
