#include "tool_args.h"

#ifndef TOOLS_VERSION
#error "the build gives TOOLS_VERSION, read from the programs' version resources"
#endif

namespace tools {

const char* ToolVersion() { return TOOLS_VERSION; }

}  // namespace tools
