// The dialog tests run on an X server of their own with a window manager
// (openbox), so that dialogs are framed, activated and focused as on a desktop.
#include "support/x11/x11server.h"

namespace {
auto* const server = std::getenv("DISPLAY") ? ::testing::AddGlobalTestEnvironment(new tx11server) : nullptr;
}
