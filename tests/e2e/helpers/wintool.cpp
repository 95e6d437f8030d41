// wintool: the end-to-end tests' hands and eyes inside the Wine prefix.
//
// One subcommand per run; plain text on stdout, exit status 0 on success,
// non-zero with a message on stderr otherwise. Window handles are printed and
// read in hex ("0x1a2b"); control and command ids in decimal or 0x-hex.
//
// Windows:   find --title T [--class C] [--wait MS] [--visible]
//            list | children HWND | text HWND | item HWND ID | rect HWND
//            client HWND | visible HWND | enabled HWND | class HWND | pid HWND
//            click HWND ID | command HWND ID | key HWND VK [--alt] [--ctrl] [--shift] [--post]
//            close HWND | syscommand HWND SC | settext HWND ID TEXT
//            menustate HWND CMDID [--open] | linecount HWND ID | firstline HWND ID
//            wait-gone HWND MS | foreground HWND | screen
//            watch --title T MS [--item ID]
// Registry:  regread KEY VALUE | regwrite KEY VALUE TYPE DATA | regdelkey KEY
//            regdelvalue KEY VALUE | regenum KEY | regdwords KEY NAME=VALUE...
//            each with --view=32 or --view=64 first for that registry view (default: wintool's own)
// Devices:   open PATH | ioctl PATH CODE [HEXBYTES] [--out N]
// Processes: pid-wait PID MS | wow64 PID|self (1 for a 32-bit process on a 64-bit system)
// Self-test: testwindow TITLE   shows a window with a known menu and controls and
//            prints what reaches it (commands, keys, system commands) until closed
//
// The subcommands live in one file per job: wintool_windows.cpp,
// wintool_menustate.cpp, wintool_watch.cpp, wintool_registry.cpp,
// wintool_devices.cpp and wintool_testwindow.cpp.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "wintool_commands.h"

using namespace wintool;

namespace {

struct Command {
    const char* name;
    int (*run)(Args);
};

const Command kCommands[] = {
    {"find", CmdFind},
    {"list", CmdList},
    {"children", CmdChildren},
    {"text", CmdText},
    {"item", CmdItem},
    {"rect", CmdRect},
    {"client", CmdClient},
    {"visible", CmdVisible},
    {"enabled", CmdEnabled},
    {"class", CmdClass},
    {"pid", CmdPid},
    {"click", CmdClick},
    {"command", CmdCommand},
    {"key", CmdKey},
    {"close", CmdClose},
    {"syscommand", CmdSyscommand},
    {"settext", CmdSettext},
    {"menustate", CmdMenustate},
    {"linecount", CmdLinecount},
    {"firstline", CmdFirstline},
    {"wait-gone", CmdWaitGone},
    {"foreground", CmdForeground},
    {"screen", CmdScreen},
    {"watch", CmdWatch},
    {"regread", CmdRegread},
    {"regwrite", CmdRegwrite},
    {"regdelkey", CmdRegdelkey},
    {"regdelvalue", CmdRegdelvalue},
    {"regenum", CmdRegenum},
    {"regdwords", CmdRegdwords},
    {"open", CmdOpen},
    {"ioctl", CmdIoctl},
    {"pid-wait", CmdPidWait},
    {"wow64", CmdWow64},
    {"testwindow", CmdTestwindow},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wintool SUBCOMMAND ARGS... (see wintool.cpp)\n");
        return 2;
    }
    // Plain "\n" line ends: the harness reads this output on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    Args args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            try {
                int rc = command.run(args);
                std::fflush(stdout);
                return rc;
            } catch (const Failure& failure) {
                std::fflush(stdout);
                std::fprintf(stderr, "wintool %s: %s\n", argv[1], failure.message.c_str());
                return failure.code;
            }
        }
    }
    std::fprintf(stderr, "wintool: unknown subcommand '%s'\n", argv[1]);
    return 2;
}
