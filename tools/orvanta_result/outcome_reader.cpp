/*
 * Turns the seven recorded numbers into a checked outcome, and that into states and words. Both
 * decoders, for the file and for the registry values, bring the numbers into one order and end in
 * Checked, so the same rules hold for either source. A ReadOutcome has three forms: no run with a
 * problem, a run with a problem, and a run with an empty problem. Only the last has a state other
 * than NoOutcome, so callers must look at both the run and the problem.
 */
#include "outcome_reader.h"

#include <cctype>

#include "orvanta/core/little_endian.h"
#include "orvanta/core/result_outputs.h"

namespace orvanta_result {

// The reader is written in Orvanta's own terms: its flags, verdicts and result images.
using namespace orvanta;

namespace {

constexpr std::size_t kValueCount = 7;  // six results, then the running mark
// DecodeResultFile checks the size against kResultFileBytes but reads 4 bytes for each of
// kValueCount values; this keeps the two in step.
static_assert(kResultFileBytes == 4 * kValueCount);

// The seven values in the order the registry set carries them: the six
// results, then the running mark.
RecordedRun FromRegistryOrder(const std::int32_t (&v)[kValueCount]) {
    RecordedRun run;
    run.outcome = {v[0], v[1], v[2], v[3], v[4], v[5]};
    run.running = v[6];
    return run;
}

bool IsKnownFlag(std::int32_t flag) {
    return flag == kFlagExecuted || flag == kFlagSkipped || flag == kFlagNoDriver || flag == kFlagDriverError;
}

// Why finished values are no outcome Orvanta records; empty when they are one.
std::string NotRecordedSo(const TestOutcomeRecord& o) {
    const std::int32_t flags[] = {o.nScrollFlag, o.nMoveFlag, o.nNothingFlag};
    int noDriver = 0;
    for (std::int32_t flag : flags) {
        if (!IsKnownFlag(flag))
            return "a flag Orvanta never writes was found: the values did not come from a finished run";
        noDriver += flag == kFlagNoDriver;
    }
    // Flags -1, 1, 1 give noDriver 1 and are refused; 0 and 3 are the counts a finished run
    // leaves.
    if (noDriver != 0 && noDriver != 3)
        return "the flag -1 (no driver) is on some tests only, where Orvanta writes it on all three: "
               "the values did not come from a finished run";
    return {};
}

// A mark other than 0 or 1 leaves no run at all. Otherwise the run is kept even with a problem, so
// that callers can still show its mark or flags.
ReadOutcome Checked(RecordedRun run) {
    ReadOutcome read;
    if (run.running != 0 && run.running != 1) {
        read.problem = "the running mark is " + std::to_string(run.running) + ", neither 0 nor 1";
        return read;
    }
    read.run = run;
    read.problem =
        run.running == 0 ? "the run has not finished (running mark 0)" : NotRecordedSo(run.outcome);
    return read;
}

// One test's own state, and how bad it is when the tests differ.
RecordedState TestState(std::int32_t flag, std::int32_t verdict) {
    // Skipping is no fault, so a run with all three tests skipped ends as AllSuccessful.
    if (flag == kFlagSkipped) return RecordedState::AllSuccessful;
    if (flag == kFlagDriverError) return RecordedState::StartRefused;
    if (verdict == kVerdictSuccess) return RecordedState::AllSuccessful;
    return verdict == kVerdictCardProblem ? RecordedState::CardProblem : RecordedState::CannotTell;
}

// Orders the states by severity, apart from their exit statuses: a refused start has status 5 and
// a card problem status 1, yet the card problem must win.
int Rank(RecordedState state) {
    switch (state) {
        case RecordedState::CardProblem:
            return 3;
        case RecordedState::StartRefused:
            return 2;
        case RecordedState::CannotTell:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// The default record serves only to get the names. Their order matters: DecodeResultValues expects
// the running mark last.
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
        // Rotates by one place: file value 0, the running mark, goes to v[6], value 1 to v[0] and
        // value 6 to v[5].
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
        // Must precede the load below, which takes four bytes from head whatever the value holds.
        if (value->type != kRegTypeDword || value->size != 4) {
            read.problem = "the value " + names[i] + " is not a 4-byte REG_DWORD (type " +
                           std::to_string(value->type) + ", " + std::to_string(value->size) + " bytes)";
            return read;
        }
        v[i] = static_cast<std::int32_t>(LoadLe32(value->head.data()));
        // The mark is visited first (k = 0, i = 6), so an unfinished run is reported as such and
        // not as a missing value. The results are still zeros then, and Checked looks at them only
        // when the mark is 1.
        if (i == kValueCount - 1 && v[i] != 1) return Checked(FromRegistryOrder(v));
    }
    return Checked(FromRegistryOrder(v));
}

RecordedState StateOf(const ReadOutcome& read) {
    // Flags outside the known set stop here through the problem text, so TestState below sees only
    // executed, skipped and refused tests.
    if (!read.run || read.run->running != 1 || !read.problem.empty()) return RecordedState::NoOutcome;
    const TestOutcomeRecord& o = read.run->outcome;
    // Orvanta writes -1 on all three or on none (NotRecordedSo).
    if (o.nScrollFlag == kFlagNoDriver) return RecordedState::NoDriver;
    RecordedState worst = RecordedState::AllSuccessful;
    for (const RecordedState test :
         {TestState(o.nScrollFlag, o.nScrollResult), TestState(o.nMoveFlag, o.nMoveResult),
          TestState(o.nNothingFlag, o.nNothingResult)}) {
        // With a refused start (2), a card problem (3) and a success (0) the answer is
        // CardProblem, exit status 1.
        if (Rank(test) > Rank(worst)) worst = test;
    }
    return worst;
}

const char* StateName(const ReadOutcome& read) {
    switch (StateOf(read)) {
        case RecordedState::AllSuccessful:
            return "successful";
        case RecordedState::CardProblem:
            return "card_problem";
        case RecordedState::CannotTell:
            return "cannot_tell";
        case RecordedState::NoDriver:
            return "no_driver";
        case RecordedState::StartRefused:
            return "start_refused";
        case RecordedState::NoOutcome:
            break;
    }
    // NoOutcome covers two cases: a mark of 0 is "running"; everything else, including a finished
    // run with impossible flags, is "unreadable".
    return read.run && read.run->running == 0 ? "running" : "unreadable";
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

// Gives at least one line in every case; JunitReport relies on that when it takes the front.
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
    if (!read.problem.empty()) {
        std::string sentence = read.problem + ".";
        // Problem texts start in lower case but stand here as a sentence. The cast keeps toupper
        // within the range it accepts.
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        lines.push_back(sentence);
    }
    return lines;
}

}  // namespace orvanta_result
