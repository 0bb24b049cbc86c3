// The dialog tests' own X server with openbox, where the caller gave a display
// at all; without one every test here is skipped. The screen is twice the usual
// test screen each way, so that a dialog at scale 2 fits it as on a screen of
// twice the dots per inch.
#include <cstdlib>

#include "support/x11/x11server.h"

namespace {
auto* const server = std::getenv("DISPLAY") ? ::testing::AddGlobalTestEnvironment(new tx11server("2048x1536x24")) : nullptr;
}  // namespace
