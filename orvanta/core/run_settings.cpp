/*
 * Defines the process-wide settings record and checks the key suffix at compile time.
 */
#include "run_settings.h"

namespace orvanta {

RunSettingsRecord RunSettings;

// sizeof counts the terminating zero too.
static_assert(sizeof(kResultKeySuffix) - 1 == 47, "result key suffix is 47 characters");

}  // namespace orvanta
