#include "support/x11/display.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool& ownserver() {
  static bool own = false;
  return own;
}

class tneedsdisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ownserver() && !std::getenv("DISPLAY"))
      GTEST_SKIP() << "these tests need an X display: DISPLAY is unset (make test starts Xvfb)";
  }
};

auto* const check = ::testing::AddGlobalTestEnvironment(new tneedsdisplay);

}  // namespace

void ownserverstarts() { ownserver() = true; }
