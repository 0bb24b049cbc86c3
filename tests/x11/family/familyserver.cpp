// The family tests' own X server with openbox, and a block namespace of their
// own, so that tests running side by side never meet each other's family.
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "x11/windows/x11server.h"

namespace {
bool setup() {
  setenv("VANTOR_NAMESPACE", ("familytest" + std::to_string(getpid())).c_str(), 1);
  // Without a display the tests skip; with one they still take a server of their own.
  if (std::getenv("DISPLAY")) ::testing::AddGlobalTestEnvironment(new tx11server);
  return true;
}
const bool ready = setup();
}  // namespace
