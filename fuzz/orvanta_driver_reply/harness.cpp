// Driver replies through the driver link and the test sequencer, with an
// in-memory device whose every answer (completion, bytes reported, status,
// data length, payload) comes from the input.
//
// Besides the sanitizers' checks (caller buffers are heap blocks of exactly
// the bytes sent, so a copy past them is caught), it checks that
//  - after the driver has answered, the link allocates nothing larger than
//    the payload it sent, and a reply buffer it hands back is no larger;
//  - every device opened is closed again;
//  - the sequencer always ends a test, records every run with valid flags
//    and, in automatic mode, records and quits exactly once.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/common/allocation_watch.h"
#include "orvanta/core/driver_link.h"
#include "tests/unit/orvanta/fake_device_io.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "orvanta/core/little_endian.h"
#include "orvanta/core/request_block.h"
#include "orvanta/core/outcome.h"
#include "orvanta/core/run_settings.h"
#include "orvanta/core/scroll_state.h"
#include "orvanta/core/sequencer_host.h"
#include "orvanta/core/sequencer.h"

namespace {

using fuzz::Require;
using orvanta::test::DriverAnswer;
using orvanta::test::DriverCompletion;

constexpr char kDriverName[] = "modemsim";
constexpr char kDevicePath[] = "\\\\.\\modemsim";
constexpr unsigned kMaxPayload = 64;
constexpr unsigned kMaxDirectRequests = 8;
constexpr unsigned kMaxMenuCommands = 4;
// Far more timer ticks than the largest scroll test of this harness needs
// (speed 3, 40 lines, 3 repeats: under 1,000).
constexpr int kMaxTicks = 100000;

// The driver's answer to one request, read from the input.
DriverAnswer AnswerFromInput(fuzz::FuzzInput& input, std::vector<std::uint8_t>& block) {
    const std::uint8_t how = input.Byte();
    DriverAnswer answer;
    answer.completion = static_cast<DriverCompletion>(how % 3);
    const auto size = static_cast<std::uint32_t>(block.size());
    answer.information = (how & 0x04) != 0 ? input.U32() : size;
    if ((how & 0x08) != 0) orvanta::StoreLe32(block.data() + 12, input.U32());  // status
    if ((how & 0x10) != 0) {
        // dwDataLength: a small honest-looking one, or anything at all.
        const std::uint32_t length = (how & 0x20) != 0 ? input.U32() : input.Small(8);
        orvanta::StoreLe32(block.data() + 4, length);
    }
    if ((how & 0x40) != 0) {
        for (std::size_t i = orvanta::wire::kDriverRequestHeaderSize; i < block.size(); ++i)
            block[i] = input.Byte();
    }
    return answer;
}

// The in-memory device of the unit tests (it completes requests as the
// platform does), watching the link's allocations between the driver's
// answer and the closing of the device.
class WatchedDevice : public orvanta::test::FakeDeviceIo {
public:
    explicit WatchedDevice(fuzz::FuzzInput& input) {
        devices.insert(kDevicePath);
        driver = [&input](std::vector<std::uint8_t>& block) { return AnswerFromInput(input, block); };
    }

    std::unique_ptr<orvanta::Device> Open(const std::string& path) override {
        std::unique_ptr<orvanta::Device> device = FakeDeviceIo::Open(path);
        if (!device) return nullptr;
        return std::make_unique<Watched>(std::move(device));
    }

private:
    class Watched : public orvanta::Device {
    public:
        explicit Watched(std::unique_ptr<orvanta::Device> device) : m_device(std::move(device)) {}
        ~Watched() override {
            if (fuzz::AllocationWatch::Armed()) {
                Require(fuzz::AllocationWatch::Disarm() <= m_payloadSent,
                        "the link allocates no more for a reply than the payload it sent");
            }
        }

        bool Control(std::uint32_t code, void* buffer, std::uint32_t size,
                     std::uint32_t& bytesReturned) override {
            const bool ok = m_device->Control(code, buffer, size, bytesReturned);
            m_payloadSent = size - orvanta::wire::kDriverRequestHeaderSize;
            fuzz::AllocationWatch::Arm();
            return ok;
        }

    private:
        std::unique_ptr<orvanta::Device> m_device;
        std::uint32_t m_payloadSent = 0;
    };
};

void DriveLink(fuzz::FuzzInput& input) {
    WatchedDevice device(input);
    orvanta::CDriverLink link(device.Port(), kDriverName);
    for (unsigned n = 0; n < kMaxDirectRequests && !input.Empty(); ++n) {
        const std::uint8_t how = input.Byte();
        const std::uint32_t length = input.Small(kMaxPayload);
        const std::uint32_t command = (how & 0x02) != 0 ? orvanta::DRV_CMD_STOP : orvanta::DRV_CMD_START;
        const std::uint32_t testId = orvanta::TEST_ID_SCROLL + input.Small(2);
        // Heap blocks of exactly `length` bytes: a copy past them is caught.
        std::unique_ptr<std::uint8_t[]> buffer;
        if ((how & 0x04) != 0) buffer.reset(new std::uint8_t[length]());
        if ((how & 0x01) != 0) {
            link.SendRequest(command, buffer.get(), length, 0, testId, 0, 0);
        } else {
            std::uint32_t inOut = length;
            const bool hadBuffer = buffer != nullptr;
            link.SendRequestEx(command, inOut, buffer, 0, testId, 0, 0);
            if (!hadBuffer && buffer) {
                Require(fuzz::AllocatedSize(buffer.get()) <= length,
                        "a reply buffer handed back is no larger than the payload sent");
            }
        }
        Require(device.openHandles == 0, "every device opened for a request is closed");
    }
}

bool ValidFlag(std::int32_t flag) {
    return flag == orvanta::kFlagExecuted || flag == orvanta::kFlagSkipped ||
           flag == orvanta::kFlagNoDriver || flag == orvanta::kFlagDriverError;
}

// The window system and dialogs, reduced to what the sequencer asks; the
// pane's size, the timer and the user's answers come from the input.
class FuzzHost : public orvanta::SequencerClock,
                 public orvanta::TextPanePort,
                 public orvanta::MainWindowPort,
                 public orvanta::RunDialogs,
                 public orvanta::DriverPort,
                 public orvanta::OutcomeSinks {
public:
    FuzzHost(fuzz::FuzzInput& input, WatchedDevice& device, orvanta::RunSettingsRecord& settings,
             orvanta::TestOutcomeRecord& outcome)
        : m_input(input), m_device(device), m_settings(settings), m_outcome(outcome) {}

    int records = 0;
    int quits = 0;

    orvanta::SequencerHost Ports() { return {*this, *this, *this, *this, *this, *this}; }

    unsigned SetScrollTimer() override { return m_input.Small(2) == 0 ? 0u : orvanta::kScrollTimerId; }
    void KillScrollTimer() override {}
    void Sleep(unsigned) override {}
    int PaneLineCount() override { return static_cast<int>(m_input.Small(40)); }
    void ScrollPaneLine(bool) override {}
    orvanta::WindowRect MainWindowRect() override { return {10, 10, 1014, 758}; }
    void PlaceMainWindow(int, int, int, int) override {}
    void SetMainCaption(const char*) override {}
    void DeleteTextPane() override {}
    void PostQuit() override { ++quits; }
    // The user types a name that opens, one that does not, or cancels; an
    // input that has run out cancels, so the dialog loop always ends.
    bool ShowDriverNameDialog() override {
        if (m_input.Empty()) return false;
        const std::uint8_t answer = m_input.Byte() % 3;
        if (answer == 0) return false;
        std::strcpy(m_settings.szDriverName, answer == 1 ? kDriverName : "absent");
        return true;
    }
    void ShowSettingsDialog() override {}
    std::unique_ptr<orvanta::CDeviceChannel> MakeDriverLink(const std::string& driverName) override {
        return std::make_unique<orvanta::CDriverLink>(m_device.Port(), driverName);
    }
    // The real recorder, the dialog its one output: each dialog is a recording.
    void ShowResultDialog(const orvanta::ResultDialogTexts&) override {
        ++records;
        Require(ValidFlag(m_outcome.nScrollFlag) && ValidFlag(m_outcome.nMoveFlag) &&
                    ValidFlag(m_outcome.nNothingFlag),
                "every recorded flag is one of executed, skipped, no driver, driver error");
    }
    std::unique_ptr<orvanta::ResultKey> CreateKey(common::RegistryRoot, const std::string&) override {
        return nullptr;
    }
    std::unique_ptr<orvanta::ResultFile> OpenExistingFileForWrite(const std::string&) override {
        return nullptr;
    }

private:
    fuzz::FuzzInput& m_input;
    WatchedDevice& m_device;
    orvanta::RunSettingsRecord& m_settings;
    orvanta::TestOutcomeRecord& m_outcome;
};

void RunTimerToEnd(orvanta::TestSequencer& sequencer) {
    int ticks = 0;
    while (sequencer.ScrollTestRunning() && ticks < kMaxTicks) {
        sequencer.OnTimer();
        ++ticks;
    }
    Require(!sequencer.ScrollTestRunning(), "the scroll test ends");
}

void DriveSequencer(fuzz::FuzzInput& input) {
    WatchedDevice device(input);
    orvanta::RunSettingsRecord settings;
    const std::uint8_t choice = input.Byte();
    settings.bAutomatic = (choice & 0x01) != 0;
    settings.bScrollTest = (choice & 0x02) != 0;
    settings.bMoveTest = (choice & 0x04) != 0;
    settings.bNothingTest = (choice & 0x08) != 0;
    if ((choice & 0x10) == 0) {
        std::strcpy(settings.szDriverName, (choice & 0x20) != 0 ? kDriverName : "absent");
        settings.bDriverMissing = false;
    }
    settings.nScrollRepeat = static_cast<int>(input.Small(3));
    settings.nMoveRepeat = static_cast<int>(input.Small(3));
    settings.nScrollSpeed = static_cast<int>(input.Small(3));
    settings.bResultWindow = true;

    orvanta::TestOutcomeRecord outcome;
    orvanta::ScrollStateRecord state;
    bool firstPaintPending = true;
    FuzzHost host(input, device, settings, outcome);
    orvanta::TestSequencer sequencer({settings, outcome, state, firstPaintPending}, host.Ports());

    const bool automatic = settings.bAutomatic;
    sequencer.OnDraw();
    RunTimerToEnd(sequencer);
    if (automatic) {
        Require(host.records == 1 && host.quits == 1, "an automatic run records once and quits once");
    } else {
        // Once the user cancelled the driver search the program has quit: no menu any more.
        for (unsigned n = 0; n < kMaxMenuCommands && !input.Empty() && host.quits == 0; ++n) {
            const int recordsBefore = host.records;
            const bool enabled = sequencer.CommandsEnabled();
            const std::uint8_t command = input.Byte() % 5;
            if (command == 0) {
                sequencer.OnSettings();
            } else {
                const orvanta::MenuRun runs[] = {orvanta::MenuRun::All, orvanta::MenuRun::Scroll,
                                                 orvanta::MenuRun::Move, orvanta::MenuRun::Nothing};
                sequencer.OnMenuRun(runs[command - 1]);
            }
            RunTimerToEnd(sequencer);
            Require(!enabled || sequencer.CommandsEnabled(), "a finished menu run enables the menu again");
            Require(host.records - recordsBefore <= 1, "a menu run records at most once");
        }
    }
    Require(device.openHandles == 0, "every device opened is closed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    if (input.Bool()) {
        DriveLink(input);
    } else {
        DriveSequencer(input);
    }
    return 0;
}
