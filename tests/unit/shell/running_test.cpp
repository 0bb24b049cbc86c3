// `make run` says which copy already runs instead of starting a second one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/instancelock.h"
#include "platform/os/process.h"
#include "support/run.h"

namespace {
// The script's output (both streams) and its exit code.
std::string running(const std::string& name) {
  tcommandresult r = run(std::string(QUELLIX_SOURCE_DIR) + "/scripts/running.sh " + name + " 2>&1");
  return r.output + "rc=" + std::to_string(r.status) + "\n";
}
}  // namespace

TEST(Running, NamesTheCopyThatHoldsTheLock) {
  // A name of our own: holding "quellix" itself would keep real copies out.
  const std::string name = "quellixrun" + std::to_string(currentprocessid());
  EXPECT_EQ(running(name), "rc=0\n");
  tlockhandle h = createnamedlock(name);
  ASSERT_NE(h, nolock);
  // The rule is per user across displays, so the line names the display the copy is on.
  const char* display = std::getenv("DISPLAY");
  EXPECT_EQ(running(name), name + ": a copy is already running (process " + std::to_string(currentprocessid()) +
                               ", display " + (display && *display ? display : "unknown") +
                               "); stop it first\nrc=1\n");
  releasenamedlock(h);
  EXPECT_EQ(running(name), "rc=0\n");  // the file left behind is no copy
  std::filesystem::remove(namedlockpath(name));
}
