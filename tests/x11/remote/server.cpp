// One X server of this program's own with a window manager: the strips of
// these tests dock in a notification area that no other test program may see.
#include "support/x11/x11server.h"

namespace {
auto* const server = ::testing::AddGlobalTestEnvironment(new tx11server);
}  // namespace
