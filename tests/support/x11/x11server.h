// An X server of the tests' own (Xvfb) with a reparenting window manager
// (openbox) on it, started before the first test and ended after the last,
// so that no other test's display is touched. The program's tests then run
// whether or not DISPLAY was set.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

#include "support/x11/display.h"
#include "support/x11/xvfb.h"

class tx11server : public ::testing::Environment {
 public:
  // screen: Xvfb's "WIDTHxHEIGHTxDEPTH".
  explicit tx11server(std::string screen = "1024x768x24") : screen_(std::move(screen)) { ownserverstarts(); }
  void SetUp() override;
  void TearDown() override;

 private:
  std::string screen_;
  std::unique_ptr<txvfb> xvfb_;
  pid_t openbox_ = 0;
};
