// One X server of this program's own with a window manager: these tests set
// the root window's wallpaper, which no other test program may see.
#include <cstdlib>

#include "x11/windows/x11server.h"

namespace {
auto* const server = std::getenv("DISPLAY") ? ::testing::AddGlobalTestEnvironment(new tx11server) : nullptr;
}  // namespace
