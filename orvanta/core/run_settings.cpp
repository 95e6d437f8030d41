#include "run_settings.h"

namespace orvanta {

RunSettingsRecord RunSettings;

static_assert(sizeof(RESULT_KEY_SUFFIX) - 1 == 47, "result key suffix is 47 characters");

}  // namespace orvanta
