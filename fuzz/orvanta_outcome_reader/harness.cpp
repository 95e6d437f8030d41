// The outcome reader of orvanta-result: a result file's bytes, or the seven
// registry values (each missing, or a type, a length and its first bytes),
// through the decoders and through the tool itself (words and JSON, over an
// in-memory registry). Besides the sanitizers' checks, what is read is never
// guessed at: the state and exit status equal what a model computes from the
// raw input (0 to 5, the worst test deciding), a run is decoded only from
// input that holds every value it needs, exactly as recorded, and anything
// else is reported as no outcome (exit status 2, "unreadable" or "running"
// in JSON, a message on standard error or a line that says why).
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "tools/orvanta_result/orvanta_result.h"
#include "tools/orvanta_result/outcome_reader.h"
#include "orvanta/core/result_outputs.h"

namespace {

using fuzz::Require;
using orvanta_result::RecordedState;
using orvanta_result::RegistryValueRead;

constexpr std::size_t kValues = 7;  // the six results, then Running (registry order)

// A finished run's state from its seven values in registry order, as the
// README defines the exit statuses: flags Orvanta never writes so (an
// unknown flag, a -1 on some tests only) are no outcome; -1 on all three is
// no driver; otherwise the worst test decides, a card problem (verdict 1)
// before a refused start (-2) before a verdict that cannot tell (any but 0
// and 1) before success.
RecordedState ModelState(const std::int32_t (&v)[kValues]) {
    if (v[6] != 1) return RecordedState::NoOutcome;
    int noDriver = 0;
    bool card = false, refused = false, cannotTell = false;
    for (std::size_t test = 0; test < 3; ++test) {
        const std::int32_t flag = v[2 * test];
        const std::int32_t verdict = v[2 * test + 1];
        if (flag == orvanta::kFlagNoDriver) {
            ++noDriver;
        } else if (flag == orvanta::kFlagDriverError) {
            refused = true;
        } else if (flag == orvanta::kFlagExecuted) {
            card = card || verdict == orvanta::kVerdictCardProblem;
            cannotTell = cannotTell ||
                         (verdict != orvanta::kVerdictSuccess && verdict != orvanta::kVerdictCardProblem);
        } else if (flag != orvanta::kFlagSkipped) {
            return RecordedState::NoOutcome;
        }
    }
    if (noDriver == 3) return RecordedState::NoDriver;
    if (noDriver != 0) return RecordedState::NoOutcome;
    if (card) return RecordedState::CardProblem;
    if (refused) return RecordedState::StartRefused;
    if (cannotTell) return RecordedState::CannotTell;
    return RecordedState::AllSuccessful;
}

const char* ModelStateName(RecordedState state) {
    switch (state) {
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
        default:
            return nullptr;
    }
}

void RequireSameRun(const orvanta_result::ReadOutcome& read, const std::int32_t (&v)[kValues]) {
    Require(read.run.has_value(), "a finished run was not decoded");
    const orvanta::TestOutcomeRecord& o = read.run->outcome;
    const std::int32_t got[kValues] = {o.nScrollFlag,  o.nScrollResult,  o.nMoveFlag,      o.nMoveResult,
                                       o.nNothingFlag, o.nNothingResult, read.run->running};
    Require(std::memcmp(got, v, sizeof got) == 0, "a decoded value differs from the one recorded");
}

// The registry, in memory: the values of the input, for the tool's one key.
class InputValues : public orvanta_result::ResultValues {
public:
    explicit InputValues(std::vector<std::optional<RegistryValueRead>> values, bool keyOpens)
        : m_values(std::move(values)), m_keyOpens(keyOpens) {}
    bool Available(std::string&) const override { return true; }
    tools::RegistryView View() const override { return {}; }
    bool Read(orvanta::RegistryRoot, const std::string&, const std::vector<std::string>& names,
              std::vector<std::optional<RegistryValueRead>>& values, std::optional<std::int64_t>& lastWrite,
              std::string& why) override {
        ++reads;
        Require(names == orvanta_result::ResultValueNames(),
                "the tool asked for other values than Orvanta writes");
        if (!m_keyOpens) {
            why = "the key does not open";
            return false;
        }
        values = m_values;
        lastWrite = 1767225600;  // 2026-01-01T00:00:00
        return true;
    }
    int reads = 0;
    bool keyOpens() const { return m_keyOpens; }

private:
    std::vector<std::optional<RegistryValueRead>> m_values;
    bool m_keyOpens;
};

// The tool's two outputs agree with the expected state.
void RequireToolSays(InputValues& registry, RecordedState expected) {
    for (bool json : {false, true}) {
        std::vector<std::string> args = {"--registry", "HKEY_CURRENT_USER\\Software\\Fuzz"};
        if (json) args.insert(args.begin(), "--json");
        std::ostringstream out, err;
        const int status = orvanta_result::Run(args, registry, "fuzz-host", out, err);
        Require(status == static_cast<int>(expected), "the exit status is not the state of what was read");
        const std::string text = out.str();
        if (expected == RecordedState::NoOutcome && text.find("The run has finished") != std::string::npos) {
            Require(text.find("did not come from a finished run.") != std::string::npos,
                    "finished values that are no outcome described without saying why");
        } else if (expected == RecordedState::NoOutcome) {
            Require(text.find("The run has finished") == std::string::npos,
                    "an unfinished or unreadable run described as finished");
        }
        if (json) {
            const bool unreadable = text.find("\"state\":\"unreadable\"") != std::string::npos;
            const bool running = text.find("\"state\":\"running\"") != std::string::npos;
            Require((expected == RecordedState::NoOutcome) == (unreadable || running),
                    "JSON state does not match the exit status");
            if (const char* name = ModelStateName(expected))
                Require(text.find("\"state\":\"" + std::string(name) + "\"") != std::string::npos,
                        "JSON state is not the model's");
            Require(
                (expected == RecordedState::NoOutcome) == (text.find("\"reason\":null") == std::string::npos),
                "a reason given for an outcome, or none for no outcome");
            Require(text.find("\"recorded\":\"2026-01-01T00:00:00Z\"") != std::string::npos ||
                        !registry.keyOpens(),
                    "the key's last write time is not the recorded time");
        } else if (expected != RecordedState::NoOutcome) {
            Require(err.str().empty(), "a message on standard error for a readable run");
        }
    }
}

void FuzzFile(fuzz::FuzzInput& in) {
    const std::string_view rest = in.Rest();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
    const orvanta_result::ReadOutcome read =
        orvanta_result::DecodeResultFile(rest.empty() ? nullptr : bytes, rest.size());
    const RecordedState state = orvanta_result::StateOf(read);
    if (rest.size() < orvanta::kResultFileBytes) {
        Require(!read.run && !read.problem.empty(), "a short file decoded as a run");
        Require(state == RecordedState::NoOutcome, "a short file not reported as unreadable");
        return;
    }
    // The file: the running mark, then the six values of the registry order.
    std::int32_t v[kValues];
    for (std::size_t i = 0; i < kValues; ++i) {
        const std::uint8_t* p = bytes + 4 * i;
        v[(i + kValues - 1) % kValues] =
            static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24));
    }
    if (v[6] == 0 || v[6] == 1) {
        RequireSameRun(read, v);
    } else {
        Require(!read.run && !read.problem.empty(), "a running mark other than 0 and 1 decoded as a run");
    }
    Require(state == ModelState(v), "the file's state differs from the model");
    // Bytes after the 28th are never looked at.
    const orvanta_result::ReadOutcome first =
        orvanta_result::DecodeResultFile(bytes, orvanta::kResultFileBytes);
    Require(orvanta_result::StateOf(first) == state && first.problem == read.problem,
            "bytes after the 28th changed the outcome");
}

void FuzzRegistry(fuzz::FuzzInput& in) {
    const bool keyOpens = in.Byte() != 0xFF;
    std::vector<std::optional<RegistryValueRead>> values(kValues);
    bool allDwords = true;
    std::int32_t v[kValues] = {};
    for (std::size_t i = 0; i < kValues; ++i) {
        const std::uint8_t shape = in.Byte();
        if (shape % 4 == 0) {
            allDwords = false;
            continue;  // missing
        }
        RegistryValueRead value;
        // Mostly well-formed DWORDs, so that the decoding is reached.
        value.type = shape % 4 == 3 ? in.U32() : orvanta_result::kRegTypeDword;
        value.size = shape % 4 == 2 ? in.U32() : 4;
        for (std::uint8_t& b : value.head) b = in.Byte();
        if (value.type != orvanta_result::kRegTypeDword || value.size != 4) allDwords = false;
        std::memcpy(&v[i], value.head.data(), 4);
        values[i] = value;
    }
    const orvanta_result::ReadOutcome read = orvanta_result::DecodeResultValues(values);
    const RecordedState state = orvanta_result::StateOf(read);
    const auto& running = values[kValues - 1];
    const bool runningReadable =
        running && running->type == orvanta_result::kRegTypeDword && running->size == 4;
    RecordedState expected = RecordedState::NoOutcome;
    if (runningReadable && v[6] == 1 && allDwords) {
        expected = ModelState(v);
        RequireSameRun(read, v);
    } else {
        Require(!read.problem.empty(), "unreadable or unfinished values reported without a reason");
        if (read.run) Require(read.run->running == 0, "a run decoded from values that are not all readable");
    }
    Require(state == expected, "the values' state differs from the model");

    InputValues registry(values, keyOpens);
    RequireToolSays(registry, keyOpens ? expected : RecordedState::NoOutcome);
    Require(registry.reads == 2, "the tool read the registry other than once a run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    if (in.Byte() & 1) {
        FuzzRegistry(in);
    } else {
        FuzzFile(in);
    }
    return 0;
}
