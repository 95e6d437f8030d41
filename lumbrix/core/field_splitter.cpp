#include "field_splitter.h"

#include <string_view>

#include "common/bounded_text.h"

namespace lumbrix {

namespace {

// `field` cut to the whole characters that fit `outputSize` bytes with the
// terminator: a cut never keeps the first byte of a two-byte character
// without its second.
std::string_view WholeCharsThatFit(const CodePage& codePage, std::string_view field, std::size_t outputSize) {
    if (outputSize == 0) return {};
    std::size_t end = 0;
    while (end < field.size()) {
        const std::size_t next = end + CharLength(codePage, field, end);
        if (next > outputSize - 1) break;
        end = next;
    }
    return field.substr(0, end);
}

}  // namespace

void CFieldSplitter::GetField(const char* source, char* output, std::size_t outputSize,
                              const char* separators, std::int32_t fieldNumber) const {
    std::string_view rest(source);
    const std::string_view set(separators);
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::size_t separator = FindFirstOf(m_codePage, rest, set);
        if (separator == std::string_view::npos) {
            common::CopyToField(output, outputSize, WholeCharsThatFit(m_codePage, rest, outputSize),
                                common::IfTooLong::Cut);
            return;
        }
        if (round == static_cast<std::int64_t>(fieldNumber) - 1) {
            common::CopyToField(output, outputSize,
                                WholeCharsThatFit(m_codePage, rest.substr(0, separator), outputSize),
                                common::IfTooLong::Cut);
            return;
        }
        rest.remove_prefix(separator + 1);  // a separator is always a one-byte character
    }
}

}  // namespace lumbrix
