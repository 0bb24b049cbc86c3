// Test programs run side by side: each keeps its named blocks to itself, apart
// from the user's own family and from the other test programs.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
const bool isolated = [] {
  setenv("VANTOR_NAMESPACE", ("test" + std::to_string(getpid())).c_str(), 1);
  return true;
}();
}  // namespace
