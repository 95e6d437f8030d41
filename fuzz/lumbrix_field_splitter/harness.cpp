// Lumbrix's field splitter under the single-byte code page and under code
// page 932, with separator sets, field numbers and output sizes from the
// input. The output is a heap block of exactly its size, preset to 0xBD.
//
// Besides the sanitizers' checks it requires that the output
//  - is left untouched only when the text has more separators than the
//    splitter has rounds;
//  - otherwise ends inside the buffer and holds one field of the text, whole
//    or cut to the buffer: never bytes from two fields;
//  - never splits a double-byte character, at a field's edge or at the cut,
//    and a cut keeps every whole character that fits.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "lumbrix/core/field_splitter.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"

namespace {

using fuzz::Require;

constexpr std::uint8_t kUntouched = 0xBD;
constexpr std::size_t kMaxSeparators = 4;

const lumbrix::SingleByteCodePage kAnsi;
const lumbrix::ShiftJisCodePage kShiftJis;

// True when `pos` starts a character of `text` (or is its end).
bool IsCharBoundary(const lumbrix::CodePage& codePage, std::string_view text, std::size_t pos) {
    std::size_t at = 0;
    while (at < pos) at += lumbrix::CharLength(codePage, text, at);
    return at == pos;
}

// The fields of `text`, cut at every character that is in `set`.
std::vector<std::string_view> FieldsOf(const lumbrix::CodePage& codePage, std::string_view text,
                                       std::string_view set, std::size_t& separators) {
    std::vector<std::string_view> fields;
    separators = 0;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += lumbrix::CharLength(codePage, text, pos)) {
        if (set.find(text[pos]) == std::string_view::npos) continue;
        fields.push_back(text.substr(start, pos - start));
        start = pos + 1;
        ++separators;
    }
    fields.push_back(text.substr(start));
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const lumbrix::CodePage& codePage =
        input.Bool() ? static_cast<const lumbrix::CodePage&>(kShiftJis) : kAnsi;
    const std::size_t outputSize = 1 + input.Byte() + (input.Bool() ? 256 : 0);
    const std::uint8_t numberForm = input.Byte();
    const auto fieldNumber =
        static_cast<std::int32_t>((numberForm & 0x80) != 0 ? input.U32() : (numberForm % 8) - 2u);
    // A separator is a one-byte character: lead bytes of the code page are left out.
    std::string separators;
    for (char c : input.Token('\0')) {
        if (!codePage.IsLeadByte(static_cast<unsigned char>(c)) && separators.size() < kMaxSeparators) {
            separators += c;
        }
    }
    const std::string source(input.Token('\0'));

    std::unique_ptr<char[]> output(new char[outputSize]);
    std::memset(output.get(), kUntouched, outputSize);
    lumbrix::CFieldSplitter(codePage).GetField(source.c_str(), output.get(), outputSize, separators.c_str(),
                                               fieldNumber);

    std::size_t separatorCount = 0;
    const std::vector<std::string_view> fields = FieldsOf(codePage, source, separators, separatorCount);

    const void* end = std::memchr(output.get(), '\0', outputSize);
    if (end == nullptr) {
        bool untouched = true;
        for (std::size_t i = 0; i < outputSize; ++i) {
            untouched = untouched && static_cast<std::uint8_t>(output[i]) == kUntouched;
        }
        Require(untouched, "an output without a terminator was not written at all");
        Require(separatorCount >= static_cast<std::size_t>(lumbrix::CFieldSplitter::kMaxRounds),
                "the output is left as it was only when the rounds run out");
        return 0;
    }

    const std::string_view text(output.get(), static_cast<const char*>(end) - output.get());
    bool insideAField = false;
    for (std::string_view field : fields) insideAField = insideAField || text == field;
    // A cut field keeps every whole character that fits before the terminator, and no part of
    // the next one.
    for (std::size_t i = 0; !insideAField && i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (text.size() < field.size() && field.substr(0, text.size()) == text &&
            IsCharBoundary(codePage, field, text.size())) {
            insideAField = text.size() + lumbrix::CharLength(codePage, field, text.size()) > outputSize - 1;
        }
    }
    Require(insideAField, "the output is one field of the text, whole or cut to the buffer");
    return 0;
}
