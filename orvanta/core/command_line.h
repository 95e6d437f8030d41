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
// Numbers of the TS/TM/US/UM forms beyond INT_MAX are taken as INT_MAX.
#include <string>
#include <vector>

#include "run_settings.h"

namespace orvanta {

constexpr int RESOURCE_SET_AUTOMATIC = 128;  // menu without commands, icon, accelerators, doc string
constexpr int RESOURCE_SET_MANUAL = 134;     // the "&Test" menu

// One argument: `param` without its flag character; `isFlag` when it had one.
void ParseParam(RunSettingsRecord& settings, const char* param, bool isFlag);

// Every argument after the program's name, in order: a first character of
// '-' or '/' makes a flag (that character removed), anything else a value.
void ParseArguments(RunSettingsRecord& settings, const std::vector<std::string>& args);

// Start-up step 2: both result paths empty.
void ClearResultPaths(RunSettingsRecord& settings);
// Step 4: the result dialog is the sink when neither registry nor file was asked for.
void ApplyDefaultSink(RunSettingsRecord& settings);
// Step 5: the document template's resource set, 128 automatic or 134 manual.
int DocumentResourceId(const RunSettingsRecord& settings);
// Step 6: a zero count deselects its test (move first, then scroll) and, in
// manual mode only, becomes 1.
void ApplyCountDefaults(RunSettingsRecord& settings);

// Steps 2, 3 (ParseArguments), 4 and 6 in order; step 5 may follow at any point.
void PrepareRunSettings(RunSettingsRecord& settings, const std::vector<std::string>& args);

}  // namespace orvanta
