// Attempt drops whatever its step throws and says whether the step returned;
// the line a dropped failure leaves is bounded and names the step.
#include "common/attempt.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using common::Attempt;
using common::FormatDroppedFailure;

TEST(Attempt, ReturnsWhetherTheStepReturnedAndRunsItOnce) {
    int runs = 0;
    EXPECT_TRUE(Attempt("returns", [&] { ++runs; }));
    EXPECT_FALSE(Attempt("throws a standard exception", [&] {
        ++runs;
        throw std::runtime_error("device gone");
    }));
    EXPECT_FALSE(Attempt("runs out of memory", [&] {
        ++runs;
        throw std::bad_alloc();
    }));
    EXPECT_FALSE(Attempt("throws something else", [&] {
        ++runs;
        throw 42;
    }));
    EXPECT_EQ(runs, 4);
}

TEST(Attempt, TheTraceLineNamesTheStepAndIsCutToItsBuffer) {
    const struct {
        int line;
        std::size_t size;  // of the buffer, whose bytes start as 0xbd
        const char* step;
        const char* what;
        const char* expected;
    } rows[] = {
        {__LINE__, 64, "the result file", "device gone", "the result file failed, dropped: device gone"},
        {__LINE__, 64, nullptr, nullptr, "a step failed, dropped: "},
        {__LINE__, 10, "the result file", "device gone", "the resul"},
        {__LINE__, 1, "x", "y", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line);
        std::array<char, 80> buffer;
        buffer.fill('\xbd');
        const std::size_t written = FormatDroppedFailure(buffer.data(), row.size, row.step, row.what);
        EXPECT_EQ(std::string(buffer.data()), row.expected);
        EXPECT_EQ(written, std::string(row.expected).size());
        for (std::size_t i = row.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\xbd') << "byte " << i;
    }
    char untouched = '\xbd';
    EXPECT_EQ(FormatDroppedFailure(&untouched, 0, "x", "y"), 0u);
    EXPECT_EQ(untouched, '\xbd');
}

}  // namespace
