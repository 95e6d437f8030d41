#pragma once
// Reading back what a run recorded, as the modem's installer does: the
// 28-byte result file or the registry value set, decoded into the outcome,
// said in words and summed up as an exit status. Everything read is
// untrusted: a short file, a value of the wrong type or size, a running mark
// other than 0 or 1 are reported, never guessed at.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvanta/core/outcome.h"

namespace orvanta_result {

// What the reader found, and the exit status the tool gives for it. When the
// tests differ, the worst decides: CardProblem, then StartRefused, then
// CannotTell, then AllSuccessful.
enum class RecordedState {
    AllSuccessful = 0,  // every executed test is successful (or none was executed)
    CardProblem = 1,    // a test reported a problem with the graphic card (verdict 1)
    NoOutcome = 2,      // the run has not finished (running mark 0), or nothing readable
    CannotTell = 3,     // the driver could not tell (verdict 3, or one it never defines)
    NoDriver = 4,       // no driver was found (every flag -1)
    StartRefused = 5,   // the driver refused to start a test, or to stop it (a flag -2)
};

struct RecordedRun {
    std::int32_t running = 0;  // 0 while an automatic run is under way, 1 once done
    orvanta::TestOutcomeRecord outcome;
};

// The result of reading: the run when it could be decoded, else why not.
// `problem` is also set for a run that is decoded but is no outcome: one not
// finished (running mark 0), or one whose flags Orvanta never writes so (an
// unknown flag, a -1 on some tests only).
struct ReadOutcome {
    std::optional<RecordedRun> run;
    std::string problem;  // empty exactly when `run` holds a finished run's outcome
};

// One registry value as read: its type (REG_DWORD is 4), its length and its
// first bytes (the rest is never needed: only a 4-byte value is taken).
struct RegistryValueRead {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::array<std::uint8_t, 4> head{};
};

constexpr std::uint32_t kRegTypeDword = 4;

// The names of the seven registry values, in the order Orvanta writes them
// ("Running" last).
std::vector<std::string> ResultValueNames();

// Decodes `size` bytes of a result file. Fewer than 28 bytes is not
// readable; bytes after the 28th are not looked at.
ReadOutcome DecodeResultFile(const std::uint8_t* data, std::size_t size);

// Decodes the value set; `values` holds, for each name of ResultValueNames()
// in that order, the value read or nothing when it is missing. Each value
// must be a REG_DWORD of exactly 4 bytes.
ReadOutcome DecodeResultValues(const std::vector<std::optional<RegistryValueRead>>& values);

// The state of a read: NoOutcome with a problem; NoDriver when every flag is
// -1; otherwise the worst of the tests (a skipped test, or an executed one
// with verdict 0, is successful; verdict 1 CardProblem; any other verdict
// CannotTell; flag -2 StartRefused).
RecordedState StateOf(const ReadOutcome& read);

// The state's name in the tools' outputs: "successful", "card_problem",
// "cannot_tell", "no_driver", "start_refused", and for NoOutcome "running"
// (a run under way) or "unreadable".
const char* StateName(const ReadOutcome& read);

// "executed: the test is successful", "skipped", "no driver was found", ...
std::string DescribeTest(std::int32_t flag, std::int32_t verdict);

// The whole outcome in words, one line per fact, as printed by the tool.
std::vector<std::string> DescribeRun(const ReadOutcome& read);

// The words of a flag alone ("executed", "skipped", ...) and of a verdict.
std::string FlagWords(std::int32_t flag);
std::string VerdictWords(std::int32_t verdict);

}  // namespace orvanta_result
