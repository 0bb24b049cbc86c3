// The dialog tests' own X server with openbox, where the caller gave a display
// at all; without one every test here is skipped.
#include <cstdlib>

#include "support/x11/x11server.h"

namespace {
auto* const server = std::getenv("DISPLAY") ? ::testing::AddGlobalTestEnvironment(new tx11server) : nullptr;
}  // namespace
