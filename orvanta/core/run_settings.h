#pragma once
// The settings of one run: mode, driver state, test selections, counts and
// speeds, the three outcome sinks, the driver name and the two result paths.
#include <cstddef>

namespace orvanta {

constexpr std::size_t kDriverNameSize = 40;
constexpr std::size_t kResultFileSize = 304;
constexpr std::size_t kRegistryPathSize = 352;
// Bounds of the counts and speeds, far past any real use: a larger value, from
// the command line or the settings dialog, counts as the bound, so that even an
// automatic run with the largest values ends (command_line.h says what that costs).
constexpr int kScrollRepeatLimit = 100;
constexpr int kMoveRepeatLimit = 1000;
constexpr int kScrollSpeedLimit = 20;
constexpr int kMoveSpeedLimit = 1000;
// Appended to the registry root given on the command line (47 characters).
constexpr char kResultKeySuffix[] = "\\HostBasedModemData\\Parameters\\PropPage\\TestApp";

struct RunSettingsRecord {
    bool bAutomatic = false;     // true: run at first paint and quit; false: "&Test" menu
    bool bDriverMissing = true;  // no driver name known, or its device does not open
    int nScrollRepeat = 1;       // each repeat is one pass down and one pass up
    int nMoveRepeat = 2;         // cycles of 40 placements
    int nScrollSpeed = 1;        // timer ticks per scroll step
    int nMoveSpeed = 20;         // stored and edited, read by no test
    bool bScrollTest = true;
    bool bMoveTest = true;
    bool bNothingTest = false;
    bool bResultWindow = false;               // W sink: result dialog
    bool bResultRegistry = false;             // R sink: registry values
    bool bResultFile = false;                 // F sink: result file
    char szDriverName[kDriverNameSize] = {};  // without the "\\.\" prefix
    char szResultFile[kResultFileSize] = {};
    char szRegistryPath[kRegistryPathSize] = {};  // root from the command line + suffix
};

// The process-wide record of the run's settings. Only the program's entry
// names it; every other part is handed it (run_records.h).
extern RunSettingsRecord RunSettings;

}  // namespace orvanta
