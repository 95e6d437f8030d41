// The group configuration reader over an in-memory profile whose file is the
// input (INI text, values of several KB), under the single-byte code page and
// under code page 932; then the commands it leads to and the closing of the
// group's window, over in-memory DDE, windows and clock.
//
// Besides the sanitizers' checks (the set-up object is a heap block of its
// own size, so a row past its tables is caught) it requires that
//  - the item count stays within the tables, and every name and field read
//    ends inside its buffer;
//  - the reader reads at most the group, the two counts and one value per
//    table row;
//  - every command the shell receives is one whole command, and every DDE
//    handle is given back;
//  - the wait for the group's window stays within its bound.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lumbrix/core/code_page.h"
#include "tests/unit/lumbrix/fake_profile.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "fuzz/common/progman_commands.h"
#include "tests/unit/lumbrix/progman_fakes.h"

namespace {

using fuzz::Require;

const lumbrix::SingleByteCodePage kAnsi;
const lumbrix::ShiftJisCodePage kShiftJis;

constexpr char kConfigPath[] = "C:\\setup\\Lumbrix.dat";

// True when the `size`-byte field at `text` holds its terminator.
bool Terminated(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const lumbrix::CodePage& codePage =
        (choice & 0x01) != 0 ? static_cast<const lumbrix::CodePage&>(kShiftJis) : kAnsi;
    const bool shellAccepts = (choice & 0x02) != 0;
    const bool windowAppears = (choice & 0x04) != 0;

    lumbrix_test::FakeProfile profile;
    profile.SetFile(kConfigPath, std::string(input.Rest()));

    auto setup = std::make_unique<lumbrix::LumbrixSetup>();
    const bool makeGroup = setup->ReadGroupConfig(profile, kConfigPath, codePage);

    Require(setup->ItemCount() <= lumbrix::kMaxItems, "the item count stays within the tables");
    Require(Terminated(setup->GroupName(), lumbrix::kGroupNameSize), "the group name ends inside its buffer");
    for (std::int32_t i = 0; i < setup->ItemCount(); ++i) {
        Require(Terminated(setup->ItemCommand(i), lumbrix::kFieldSize) &&
                    Terminated(setup->ItemName(i), lumbrix::kFieldSize),
                "every item field ends inside its buffer");
    }
    Require(profile.Reads().size() <= 3 + static_cast<std::size_t>(lumbrix::kMaxItems),
            "the reader reads the group, two counts and at most one value per table row");

    lumbrix_test::FakeDde dde;
    dde.accepts = [shellAccepts](const std::string&) { return shellAccepts; };
    lumbrix_test::FakeMessages messages;
    if (makeGroup) setup->CreateProgramGroup(dde, messages, codePage);
    for (const std::string& command : dde.received) {
        Require(fuzz::IsOneWholeCommand(codePage, command), "the shell receives whole commands only");
    }
    Require(dde.malformed.empty(), "every command goes out with exactly its terminator");
    Require(dde.liveStringHandles.empty() && dde.liveConversations.empty() && !dde.registered,
            "every string handle, conversation and the registration are given back");

    lumbrix_test::FakeClock clock;
    lumbrix_test::FakeWindows windows(clock);
    if (windowAppears) windows.AddWindow(setup->GroupName(), clock.now + 200);
    if (setup->DisplayFolder() == 0) setup->CloseGroupWindow(windows, clock);
    Require(clock.slept <= lumbrix::kGroupWindowWaitMs + lumbrix::kGroupWindowPollMs,
            "the wait for the group's window is bounded");
    Require(windows.closed.size() <= 1, "at most one window is asked to close");
    return 0;
}
