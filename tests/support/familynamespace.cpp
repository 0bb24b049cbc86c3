// Test programs run side by side: each keeps its named blocks to itself, apart
// from the user's own family and from the other test programs. Programs the
// tests start inherit the namespace and so meet the test's blocks.
#include <string>

#include "platform/os/process.h"

namespace {
const bool isolated = [] {
  setenvironmentvariable("VANTOR_NAMESPACE", "test" + std::to_string(currentprocessid()));
  return true;
}();
}  // namespace
