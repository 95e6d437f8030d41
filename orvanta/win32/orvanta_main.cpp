#include "orvanta_app.h"

#include "orvanta/core/outcome.h"
#include "orvanta/core/run_settings.h"
#include "orvanta/core/scroll_state.h"

// The program's one application object, over the process-wide records of the
// run: the framework's WinMain finds it and runs it.
COrvantaApp theApp({orvanta::RunSettings, orvanta::TestOutcome, orvanta::ScrollState,
                    orvanta::bFirstPaintPending});
