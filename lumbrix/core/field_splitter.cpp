#include "field_splitter.h"

#include <string_view>

#include "common/bounded_text.h"

namespace lumbrix {

std::size_t FindFirstOf(const CodePage& codePage, std::string_view text, std::string_view set) {
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(codePage, text, pos)) {
        if (set.find(text[pos]) != std::string_view::npos) return pos;
    }
    return std::string_view::npos;
}

void CFieldSplitter::GetField(const char* source, char* output, std::size_t outputSize,
                              const char* separators, std::int32_t fieldNumber) const {
    std::string_view rest(source);
    const std::string_view set(separators);
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::size_t separator = FindFirstOf(m_codePage, rest, set);
        if (separator == std::string_view::npos) {
            common::CopyToField(output, outputSize, rest, common::IfTooLong::Cut);
            return;
        }
        if (round == static_cast<std::int64_t>(fieldNumber) - 1) {
            common::CopyToField(output, outputSize, rest.substr(0, separator), common::IfTooLong::Cut);
            return;
        }
        rest.remove_prefix(separator + 1);  // a separator is always a one-byte character
    }
}

}  // namespace lumbrix
