#pragma once
// The command line into RunSettings, and the decisions of start-up.
//
// Values too long for their field are refused, never cut (a cut name or path
// would name another device, file or key):
//  - a registry root over 304 characters: the R sink is cancelled, as for an
//    R without a value;
//  - a result-file path of 304 characters or more: the F sink is cancelled;
//  - a driver name of 40 characters or more: no driver name (szDriverName
//    empty, bDriverMissing true), as if none had been given.
// Numbers of the TS/TM/US/UM forms beyond INT_MAX are taken as INT_MAX, and
// then any above its bound (run_settings.h) as the bound: scroll repeats 100,
// move cycles 1,000, scroll speed 20 ticks a step, move speed 1,000. At the
// bounds an automatic run makes 40,000 placements and at most
// 200 x (pane lines - 14) scroll steps of 20 ticks (with a pane of 88 lines:
// 14,800 steps, about 90 minutes), then ends.
#include <string>
#include <vector>

#include "run_settings.h"

namespace orvanta {

// Every argument after the program's name, in order: a first character of
// '-' or '/' makes a flag (that character removed), anything else a value.
void ParseArguments(RunSettingsRecord& settings, const std::vector<std::string>& args);

// The whole of start-up's work on the settings, as the application runs it:
// both result paths emptied, the arguments parsed, the result dialog made the
// sink when neither registry nor file was asked for, and a zero count made
// to deselect its test (move first, then scroll) and, in manual mode only,
// to become 1.
void PrepareRunSettings(RunSettingsRecord& settings, const std::vector<std::string>& args);

// The document template's resource set: IDR_MAINFRAME for an automatic run
// (no commands), IDR_MANUAL for manual mode (the "&Test" menu).
unsigned DocumentResourceId(const RunSettingsRecord& settings);

}  // namespace orvanta
