// The subcommands of wintool, one function each, grouped by the file that
// holds them. Each prints its result on stdout and returns the exit status,
// or throws Failure.
#pragma once

#include "wintool_common.h"

namespace wintool {

// wintool_windows.cpp: top-level windows, their controls, keys and commands.
int CmdFind(Args args);
int CmdList(Args args);
int CmdChildren(Args args);
int CmdText(Args args);
int CmdItem(Args args);
int CmdRect(Args args);
int CmdClient(Args args);
int CmdVisible(Args args);
int CmdEnabled(Args args);
int CmdClass(Args args);
int CmdPid(Args args);
int CmdClick(Args args);
int CmdCommand(Args args);
int CmdKey(Args args);
int CmdClose(Args args);
int CmdSyscommand(Args args);
int CmdSettext(Args args);
int CmdLinecount(Args args);
int CmdFirstline(Args args);
int CmdWaitGone(Args args);
int CmdForeground(Args args);
int CmdScreen(Args args);

// wintool_menustate.cpp: a menu item's state, read inside the window's process.
int CmdMenustate(Args args);

// wintool_watch.cpp: a window's movements and its pane's scrolling over time.
int CmdWatch(Args args);

// wintool_registry.cpp
int CmdRegread(Args args);
int CmdRegwrite(Args args);
int CmdRegdelkey(Args args);
int CmdRegdelvalue(Args args);
int CmdRegenum(Args args);
int CmdRegdwords(Args args);

// wintool_devices.cpp: device files and processes.
int CmdOpen(Args args);
int CmdIoctl(Args args);
int CmdPidWait(Args args);
int CmdWow64(Args args);

// wintool_testwindow.cpp: a window with a known menu and controls.
int CmdTestwindow(Args args);

}  // namespace wintool
