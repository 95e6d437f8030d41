#include "outcome_reader.h"

#include "little_endian.h"
#include "result_outputs.h"

namespace orvanta_result {

// The reader is written in Orvanta's own terms: its flags, verdicts and result images.
using namespace orvanta;

namespace {

constexpr std::size_t kValueCount = 7;  // six results, then the running mark
static_assert(kResultFileBytes == 4 * kValueCount);

// The seven values in the order the registry set carries them: the six
// results, then the running mark.
RecordedRun FromRegistryOrder(const std::int32_t (&v)[kValueCount]) {
    RecordedRun run;
    run.outcome = {v[0], v[1], v[2], v[3], v[4], v[5]};
    run.running = v[6];
    return run;
}

ReadOutcome Checked(RecordedRun run) {
    ReadOutcome read;
    if (run.running != 0 && run.running != 1) {
        read.problem = "the running mark is " + std::to_string(run.running) + ", neither 0 nor 1";
        return read;
    }
    read.run = run;
    if (run.running == 0) read.problem = "the run has not finished (running mark 0)";
    return read;
}

bool IsKnownFlag(std::int32_t flag) {
    return flag == kFlagExecuted || flag == kFlagSkipped || flag == kFlagNoDriver || flag == kFlagDriverError;
}

bool TestIsFine(std::int32_t flag, std::int32_t verdict) {
    if (flag == kFlagSkipped) return true;
    return flag == kFlagExecuted && verdict == kVerdictSuccess;
}

}  // namespace

std::vector<std::string> ResultValueNames() {
    std::vector<std::string> names;
    for (const RegistryDword& value : ResultRegistryValues(TestOutcomeRecord{}))
        names.emplace_back(value.name);
    return names;
}

ReadOutcome DecodeResultFile(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kResultFileBytes) {
        ReadOutcome read;
        read.problem = "the result file holds " + std::to_string(data == nullptr ? 0 : size) +
                       " bytes, fewer than " + std::to_string(kResultFileBytes);
        return read;
    }
    // The file carries the running mark first, the registry set last.
    std::int32_t v[kValueCount];
    for (std::size_t i = 0; i < kValueCount; ++i) {
        v[(i + kValueCount - 1) % kValueCount] = static_cast<std::int32_t>(LoadLe32(data + 4 * i));
    }
    return Checked(FromRegistryOrder(v));
}

ReadOutcome DecodeResultValues(const std::vector<std::optional<RegistryValueRead>>& values) {
    const std::vector<std::string> names = ResultValueNames();
    ReadOutcome read;
    if (values.size() != names.size()) {
        read.problem = "expected " + std::to_string(names.size()) + " values";
        return read;
    }
    // The running mark first: a run under way (or one that never started)
    // leaves the six results missing or from an earlier run.
    std::int32_t v[kValueCount] = {};
    for (std::size_t k = 0; k < kValueCount; ++k) {
        const std::size_t i = (k + kValueCount - 1) % kValueCount;  // Running, then the six
        const auto& value = values[i];
        if (!value) {
            read.problem = "the value " + names[i] + " is missing";
            return read;
        }
        if (value->type != kRegTypeDword || value->size != 4) {
            read.problem = "the value " + names[i] + " is not a 4-byte REG_DWORD (type " +
                           std::to_string(value->type) + ", " + std::to_string(value->size) + " bytes)";
            return read;
        }
        v[i] = static_cast<std::int32_t>(LoadLe32(value->head.data()));
        if (i == kValueCount - 1 && v[i] != 1) return Checked(FromRegistryOrder(v));
    }
    return Checked(FromRegistryOrder(v));
}

RecordedState StateOf(const ReadOutcome& read) {
    if (!read.run || read.run->running != 1) return RecordedState::NotReadable;
    const TestOutcomeRecord& o = read.run->outcome;
    const bool fine = TestIsFine(o.nScrollFlag, o.nScrollResult) && TestIsFine(o.nMoveFlag, o.nMoveResult) &&
                      TestIsFine(o.nNothingFlag, o.nNothingResult);
    return fine ? RecordedState::AllSuccessful : RecordedState::ProblemFound;
}

std::string FlagWords(std::int32_t flag) {
    switch (flag) {
        case kFlagExecuted:
            return "executed";
        case kFlagSkipped:
            return "skipped";
        case kFlagNoDriver:
            return "no driver was found";
        case kFlagDriverError:
            return "error while communicating with the driver";
        default:
            return "unknown flag " + std::to_string(flag);
    }
}

std::string VerdictWords(std::int32_t verdict) {
    switch (verdict) {
        case kVerdictSuccess:
            return "the test is successful";
        case kVerdictCardProblem:
            return "there is a problem with the graphic card";
        case kVerdictUndetermined:
            return "it cannot be told whether the graphic card caused a problem";
        default:
            return "undefined result code " + std::to_string(verdict);
    }
}

std::string DescribeTest(std::int32_t flag, std::int32_t verdict) {
    std::string text = FlagWords(flag);
    if (flag == kFlagExecuted) text += ": " + VerdictWords(verdict);
    return text;
}

std::vector<std::string> DescribeRun(const ReadOutcome& read) {
    if (!read.run) return {"Nothing readable: " + read.problem + "."};
    if (read.run->running == 0) return {"The run has not finished (running mark 0)."};
    const TestOutcomeRecord& o = read.run->outcome;
    std::vector<std::string> lines = {
        "The run has finished (running mark 1).",
        "Scroll test:     " + DescribeTest(o.nScrollFlag, o.nScrollResult),
        "Move test:       " + DescribeTest(o.nMoveFlag, o.nMoveResult),
        "Do-nothing test: " + DescribeTest(o.nNothingFlag, o.nNothingResult),
    };
    for (std::int32_t flag : {o.nScrollFlag, o.nMoveFlag, o.nNothingFlag}) {
        if (!IsKnownFlag(flag)) {
            lines.push_back(
                "A flag Orvanta never writes was found: the values did not come from a finished run.");
            break;
        }
    }
    return lines;
}

}  // namespace orvanta_result
