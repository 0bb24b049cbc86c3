#include "support/x11/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool& ownserver() {
  static bool own = false;
  return own;
}

class tneedsdisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ownserver() && !std::getenv("DISPLAY")) {
      // One line for the whole program: gtest would repeat a skip message per listing.
      std::fputs("these tests need an X display: DISPLAY is unset (make test starts Xvfb)\n", stderr);
      GTEST_SKIP();
    }
  }
};

auto* const check = ::testing::AddGlobalTestEnvironment(new tneedsdisplay);

}  // namespace

void ownserverstarts() { ownserver() = true; }
