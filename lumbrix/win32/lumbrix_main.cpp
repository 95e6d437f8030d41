#include "lumbrix_app.h"

// The program's one application object: the framework's WinMain finds it
// and runs it.
CLumbrixApp theApp;
