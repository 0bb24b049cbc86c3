// The family tests' own X server with openbox: the tools are tested under a
// real window manager, and no other test's display is touched.
#include "support/x11/x11server.h"

namespace {
auto* const server = ::testing::AddGlobalTestEnvironment(new tx11server);
}  // namespace
