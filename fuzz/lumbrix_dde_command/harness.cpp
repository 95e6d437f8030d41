// The Program Manager command builder and the command sequence of the
// set-up tool, with group names, command lines and display names from the
// input, under the single-byte code page and under code page 932.
//
// Besides the sanitizers' checks (the command buffer is a heap block of
// exactly its size) it requires that
//  - a formatted command is one whole command: exactly one '[' and one ']',
//    at its two ends, inside the buffer; a refused one leaves the buffer empty;
//  - a command whose arguments hold no bracket and which fits is formatted;
//  - every text the shell receives is one whole command, sent with exactly
//    its terminator, ExitProgman last; every DDE handle is given back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "lumbrix/core/code_page.h"
#include "fuzz/common/fuzz_check.h"
#include "fuzz/common/fuzz_input.h"
#include "lumbrix/core/lumbrix_setup.h"
#include "tests/unit/lumbrix/fake_profile.h"
#include "fuzz/common/progman_commands.h"
#include "tests/unit/lumbrix/progman_fakes.h"
#include "lumbrix/core/progman_link.h"

namespace {

using fuzz::Require;

const lumbrix::SingleByteCodePage kAnsi;
const lumbrix::ShiftJisCodePage kShiftJis;

constexpr std::int32_t kMaxItemsHere = 4;

struct CommandBuffer {
    char text[lumbrix::kCommandBufferSize];
};

bool CarriesNoBracket(const lumbrix::CodePage& codePage, std::string_view argument) {
    return lumbrix::FindFirstOf(codePage, argument, "[]") == std::string_view::npos;
}

void CheckFormatted(const lumbrix::CodePage& codePage, const CommandBuffer& buffer, bool formatted,
                    bool shouldFormat) {
    const void* end = std::memchr(buffer.text, '\0', sizeof buffer.text);
    Require(end != nullptr, "the command buffer is terminated");
    const std::string_view text(buffer.text);
    if (formatted) {
        Require(fuzz::IsOneWholeCommand(codePage, text), "a formatted command is one whole command");
    } else {
        Require(text.empty(), "a command that is not formatted leaves the buffer empty");
    }
    Require(formatted == shouldFormat, "a command is formatted exactly when it fits and carries no bracket");
}

void FormatDirectly(const lumbrix::CodePage& codePage, const std::string& group, const std::string& command,
                    const std::string& name) {
    auto buffer = std::make_unique<CommandBuffer>();
    std::memset(buffer->text, 0xBD, sizeof buffer->text);
    const bool groupFits = std::strlen("[CreateGroup(,1)]") + group.size() < lumbrix::kCommandBufferSize;
    CheckFormatted(codePage, *buffer, lumbrix::FormatCreateGroup(buffer->text, group.c_str(), codePage),
                   groupFits && CarriesNoBracket(codePage, group));

    std::memset(buffer->text, 0xBD, sizeof buffer->text);
    const bool itemFits =
        std::strlen("[AddItem(,)]") + command.size() + name.size() < lumbrix::kCommandBufferSize;
    CheckFormatted(codePage, *buffer,
                   lumbrix::FormatAddItem(buffer->text, command.c_str(), name.c_str(), codePage),
                   itemFits && CarriesNoBracket(codePage, command) && CarriesNoBracket(codePage, name));
}

// `text` without the bytes that would end an INI line or value early.
std::string OneValue(std::string_view text, std::string_view drop) {
    std::string value;
    for (char c : text) {
        if (c != '\r' && c != '\n' && drop.find(c) == std::string_view::npos) value += c;
    }
    return value;
}

void SendSequence(const lumbrix::CodePage& codePage, fuzz::FuzzInput& input, const std::string& group) {
    // The set-up reads its group from a file, as the program does.
    constexpr const char* kFile = "C:\\setup\\Lumbrix.dat";
    const std::int32_t count = static_cast<std::int32_t>(input.Small(kMaxItemsHere));
    std::string ini = "[Program Group]\nFoldName=" + OneValue(group, "") +
                      "\n[FoldItem]\nNumOfFoldItem=" + std::to_string(count) + "\n";
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string command = OneValue(input.Token('\0'), ",");
        const std::string name = OneValue(input.Token('\0'), "");
        ini += std::to_string(i) + "=" + command + "," + name + "\n";
    }
    lumbrix_test::FakeProfile profile;
    profile.SetFile(kFile, ini);
    auto setup = std::make_unique<lumbrix::LumbrixSetup>();
    setup->ReadGroupConfig(profile, kFile, codePage);

    lumbrix_test::FakeDde dde;
    lumbrix_test::FakeMessages messages;
    setup->CreateProgramGroup(dde, messages, codePage);

    Require(!dde.received.empty() && dde.received.back() == lumbrix::kExitProgmanCommand,
            "ExitProgman is the last command");
    Require(static_cast<std::int32_t>(dde.received.size()) <= setup->ItemCount() + 2,
            "no more commands than the group, its items and ExitProgman");
    for (const std::string& command : dde.received) {
        Require(fuzz::IsOneWholeCommand(codePage, command), "the shell receives whole commands only");
    }
    Require(dde.malformed.empty(), "every command goes out with exactly its terminator");
    Require(dde.liveStringHandles.empty() && dde.liveConversations.empty() && !dde.registered,
            "every string handle, conversation and the registration are given back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const lumbrix::CodePage& codePage =
        input.Bool() ? static_cast<const lumbrix::CodePage&>(kShiftJis) : kAnsi;
    const std::string group(input.Token('\0'));
    const std::string command(input.Token('\0'));
    const std::string name(input.Token('\0'));
    FormatDirectly(codePage, group, command, name);
    SendSequence(codePage, input, group);
    return 0;
}
