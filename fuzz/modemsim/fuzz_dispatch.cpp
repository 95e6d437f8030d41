// libFuzzer harness for the simulated modem driver's request handling
// (modemsim/dispatch.c and answer.c), built against modemsim/kernel_standin.h.
//
// One input is a script (the registry values the driver would read) followed
// by a sequence of requests. The sequence is run twice from a reset, with the
// stale part of every buffer filled with different bytes each time. Besides
// "no crash" under the sanitizers it checks, for every request:
//   - it is completed exactly once, with the status the dispatch routine
//     returns, and never with STATUS_PENDING;
//   - the bytes returned stay within the output buffer and within what the
//     caller sent or the driver writes (the header and a 4-byte verdict);
//   - what is returned does not depend on the buffer's stale bytes;
//   - the state lock and the script are released, log lines fit their buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "modemsim/answer.h"
#include "modemsim/dispatch.h"
#include "modemsim/platform.h"
}

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "modemsim fuzz: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

struct Platform {
    std::map<std::string, ULONG> values;  // the script's REG_DWORD values
    bool scriptKeyExists = false;
    int lockDepth = 0;
    int scriptsOpen = 0;
    std::vector<size_t> lineCaps;  // caps of lines allocated and not yet submitted
    ULONG64 tickets = 0;
    ULONG lastDelay = 0;
    std::vector<std::string> log;
};

Platform g_platform;

struct Request {
    ULONG code;
    UCHAR major;
    bool noBuffer;
    ULONG inLen;
    ULONG outLen;
    std::vector<UCHAR> input;
};

struct Outcome {
    NTSTATUS status;
    ULONG_PTR information;
    std::vector<UCHAR> returned;
    bool operator==(const Outcome& o) const {
        return status == o.status && information == o.information && returned == o.returned;
    }
};

// Reads the input front to back; past its end every read gives 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t Le16() { return Byte() | (uint32_t(Byte()) << 8); }
    uint32_t Le32() { return Le16() | (Le16() << 16); }
    size_t Left() const { return size_ - pos_; }
    std::vector<UCHAR> Take(size_t n) {
        n = n < Left() ? n : Left();
        std::vector<UCHAR> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

const char* const kSettings[] = {"Status",     "Verdict",  "ReplyBytes", "LeaveStatus",
                                 "DataLength", "NtStatus", "DelayMs",    "Unknown"};
const char* const kCommands[] = {nullptr, "Start", "Stop", "Other"};

std::string SettingName(Reader& in) {
    std::string name = kSettings[in.Byte() % 8];
    uint8_t form = in.Byte();
    if (const char* command = kCommands[form % 4]) name += std::string("_") + command;
    switch ((form >> 2) % 5) {
        case 0:
            break;
        case 4:
            name += "_" + std::to_string(in.Le32());
            break;
        default:
            name += "_" + std::to_string(99 + (form >> 2) % 5);
            break;
    }
    return name;
}

constexpr ULONG kMaxBuffer = 4200;  // a little past the log's raw limit
constexpr size_t kMaxRequests = 12;

std::vector<Request> ReadRequests(Reader& in) {
    std::vector<Request> requests;
    while (in.Left() > 0 && requests.size() < kMaxRequests) {
        Request r;
        uint8_t kind = in.Byte();
        switch (kind % 8) {
            case 0:
                r.code = MODEMSIM_IOCTL_RESET;
                break;
            case 1:
                r.code = 0x222004u;
                break;
            case 2:
                r.code = in.Le32();
                break;
            default:
                r.code = MODEMSIM_IOCTL;
                break;
        }
        uint8_t major = (kind >> 3) & 7;
        r.major = major == 1   ? IRP_MJ_CREATE
                  : major == 2 ? IRP_MJ_CLOSE
                  : major == 3 ? IRP_MJ_CLEANUP
                               : IRP_MJ_DEVICE_CONTROL;
        r.noBuffer = (kind >> 6) == 3;
        uint32_t inWanted = in.Le16() % (kMaxBuffer + 1);
        r.outLen = in.Le16() % (kMaxBuffer + 1);
        r.input = in.Take(inWanted);
        r.inLen = static_cast<ULONG>(r.input.size());
        requests.push_back(r);
    }
    return requests;
}

Outcome Run(const Request& r, UCHAR staleFill) {
    ULONG held = r.inLen > r.outLen ? r.inLen : r.outLen;
    // Exactly the system buffer's size, so that any read or write past it is caught.
    UCHAR* buffer = nullptr;
    if (!r.noBuffer && held) {
        buffer = static_cast<UCHAR*>(std::malloc(held));
        std::memset(buffer, staleFill, held);
        if (r.inLen) std::memcpy(buffer, r.input.data(), r.inLen);
    }
    IO_STACK_LOCATION stack{};
    stack.MajorFunction = r.major;
    stack.Parameters.DeviceIoControl.IoControlCode = r.code;
    stack.Parameters.DeviceIoControl.InputBufferLength = r.inLen;
    stack.Parameters.DeviceIoControl.OutputBufferLength = r.outLen;
    IRP irp{};
    irp.AssociatedIrp.SystemBuffer = buffer;
    irp.CurrentStackLocation = &stack;
    irp.IoStatus.Status = 0x7EEEEEEE;
    irp.IoStatus.Information = 0xDEAD;

    g_platform.lastDelay = 0;
    NTSTATUS returned =
        r.major == IRP_MJ_DEVICE_CONTROL ? MsDispatchDeviceControl(&irp) : MsDispatchCreateClose(&irp);

    Check(irp.StandinCompletions == 1, "a request was not completed exactly once");
    Check(returned == irp.IoStatus.Status,
          "the dispatch routine returned another status than it completed with");
    Check(returned != STATUS_PENDING, "a request was completed with STATUS_PENDING");
    Check(g_platform.lockDepth == 0, "the state lock is still held after a request");
    Check(g_platform.scriptsOpen == 0, "the script is still open after a request");
    Check(g_platform.lineCaps.empty(), "a log line was allocated and never handed over");
    Check(g_platform.lastDelay <= DELAY_LIMIT_MS, "a delay past the limit");

    ULONG_PTR info = irp.IoStatus.Information;
    if (r.major != IRP_MJ_DEVICE_CONTROL || r.code != MODEMSIM_IOCTL || !buffer) {
        Check(info == 0, "bytes returned for a request without a reply block");
    } else {
        Check(info <= r.outLen, "more bytes returned than the output buffer holds");
        // The driver writes only the header (within the input) and the 4-byte verdict.
        ULONG written = r.inLen > HEADER_SIZE + 4 ? r.inLen : HEADER_SIZE + 4;
        Check(info == 0 || info <= written, "bytes returned that nobody sent or wrote");
    }
    Outcome outcome{irp.IoStatus.Status, info, {}};
    if (buffer) outcome.returned.assign(buffer, buffer + (info < held ? info : held));
    std::free(buffer);
    return outcome;
}

std::vector<Outcome> RunAll(const std::vector<Request>& requests, UCHAR staleFill) {
    Request reset{MODEMSIM_IOCTL_RESET, IRP_MJ_DEVICE_CONTROL, true, 0, 0, {}};
    Run(reset, staleFill);
    std::vector<Outcome> outcomes;
    for (const Request& r : requests) outcomes.push_back(Run(r, staleFill));
    return outcomes;
}

}  // namespace

// ---- the platform, in memory ------------------------------------------------

extern "C" {

void IoCompleteRequest(PIRP irp, int) { ++irp->StandinCompletions; }

void MsTakeStamp(STAMP* s) {
    s->qpcMicros = 1234567;
    s->unixMicros = 1797339894536274ull;
}

void MsLockState(void) {
    Check(g_platform.lockDepth == 0, "the state lock taken twice");
    ++g_platform.lockDepth;
}

void MsUnlockState(void) {
    Check(g_platform.lockDepth == 1, "the state lock released without being held");
    --g_platform.lockDepth;
}

MS_SCRIPT* MsScriptOpen(void) {
    Check(g_platform.lockDepth == 1, "the script read without the state lock");
    if (!g_platform.scriptKeyExists) return nullptr;
    ++g_platform.scriptsOpen;
    return reinterpret_cast<MS_SCRIPT*>(&g_platform.values);
}

BOOLEAN MsScriptQueryDword(MS_SCRIPT* script, const char* name, ULONG* value) {
    Check(script == reinterpret_cast<MS_SCRIPT*>(&g_platform.values), "a script query on no open script");
    auto found = g_platform.values.find(name);
    if (found == g_platform.values.end()) return FALSE;
    *value = found->second;
    return TRUE;
}

void MsScriptClose(MS_SCRIPT* script) {
    if (script) --g_platform.scriptsOpen;
}

char* MsLineAllocate(ULONG cap) {
    g_platform.lineCaps.push_back(cap);
    return static_cast<char*>(std::malloc(cap));
}

ULONG64 MsLogSubmit(char* line, ULONG length) {
    Check(g_platform.lockDepth == 1, "a log line queued without the state lock (its order is lost)");
    Check(!g_platform.lineCaps.empty(), "a log line handed over that was not allocated");
    size_t cap = g_platform.lineCaps.back();
    g_platform.lineCaps.pop_back();
    Check(length < cap && std::strlen(line) == length, "a log line not terminated within its buffer");
    Check(length > 0 && line[length - 1] == '\n', "a log line that does not end the line");
    g_platform.log.assign(1, std::string(line, length));
    std::free(line);
    return ++g_platform.tickets;
}

void MsLogAwait(ULONG64) { Check(g_platform.lockDepth == 0, "waiting for the log with the state locked"); }

void MsDelay(ULONG milliseconds) {
    Check(g_platform.lockDepth == 0, "a delay with the state locked");
    g_platform.lastDelay = milliseconds;
}

}  // extern "C"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    g_platform.values.clear();
    uint8_t settings = in.Byte();
    g_platform.scriptKeyExists = (settings & 0x80) == 0;
    for (int i = 0; i < (settings & 7); ++i) {
        std::string name = SettingName(in);
        g_platform.values[name] = in.Le32();
    }
    std::vector<Request> requests = ReadRequests(in);
    std::vector<Outcome> first = RunAll(requests, 0xA5);
    std::vector<Outcome> second = RunAll(requests, 0x5A);
    for (size_t i = 0; i < first.size(); ++i)
        Check(first[i] == second[i], "a reply that depends on stale bytes of the buffer");
    return 0;
}
