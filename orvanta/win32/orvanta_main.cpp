#include "orvanta_app.h"

// The program's one application object: the framework's WinMain finds it
// and runs it.
COrvantaApp theApp;
