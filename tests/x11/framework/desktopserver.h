// A virtual desktop of the tests' own: an X server (Xvfb) for this test
// program, on which each test starts or ends a window manager (openbox) and a
// notification area (trayer) as it needs them (startquiet / stopquiet). Tests
// skip when DISPLAY is unset (no X available to this run).
#pragma once
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/process.h"
#include "support/x11/processes.h"
#include "support/x11/xvfb.h"

namespace desktoptest {

inline bool hadisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

class tdesktopserver : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!hadisplay()) return;
    xvfb = std::make_unique<txvfb>();
    ASSERT_FALSE(xvfb->display().empty()) << "could not start Xvfb";
    setenvironmentvariable("DISPLAY", xvfb->display());
  }
  void TearDown() override { xvfb.reset(); }
  std::unique_ptr<txvfb> xvfb;
};

}  // namespace desktoptest
