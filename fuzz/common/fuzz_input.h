#pragma once
// Reads a fuzzer's input as a sequence of small typed choices. Every read is
// bounded by what is left: past the end, numbers read as 0 and texts as empty,
// so a harness never asks for more than it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_text(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return m_pos >= m_text.size(); }
    std::size_t Left() const { return m_text.size() - m_pos; }

    std::uint8_t Byte() { return Empty() ? 0 : static_cast<std::uint8_t>(m_text[m_pos++]); }
    bool Bool() { return (Byte() & 1) != 0; }
    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return value;
    }
    // A number in [0, limit], from one byte.
    unsigned Small(unsigned limit) { return limit == 0 ? 0 : Byte() % (limit + 1); }

    // The bytes up to (not including) the next `separator`, which is skipped;
    // the rest of the input when there is none.
    std::string_view Token(char separator) {
        const std::string_view rest = m_text.substr(m_pos);
        const std::size_t end = rest.find(separator);
        if (end == std::string_view::npos) {
            m_pos = m_text.size();
            return rest;
        }
        m_pos += end + 1;
        return rest.substr(0, end);
    }

    std::string_view Rest() {
        const std::string_view rest = m_text.substr(m_pos);
        m_pos = m_text.size();
        return rest;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace fuzz
