#include "tool_args.h"

#ifndef TOOLS_VERSION
#error "the build gives TOOLS_VERSION, the release version of the file VERSION"
#endif

namespace tools {

const char* ToolVersion() { return TOOLS_VERSION; }

}  // namespace tools
