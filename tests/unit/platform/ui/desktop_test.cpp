#include "platform/ui/desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(desktop, KeepWhollyOnMovesTheLeastAndUsesTheWorkAreaOnlyAtRightAndBottom) {
  // One monitor with a bottom panel, a second beside it with a right panel.
  const std::vector<tmonitor> one{{{0, 0, 1280, 800}, {0, 30, 1280, 770}}};
  const std::vector<tmonitor> two{{{0, 0, 1280, 800}, {0, 0, 1280, 800}},
                                  {{1280, 100, 2304, 868}, {1280, 100, 2254, 868}}};
  struct {
    const std::vector<tmonitor>& monitors;
    trect in, out;
  } cases[] = {
      {one, {100, 100, 482, 140}, {100, 100, 482, 140}},      // inside: unchanged
      {one, {1200, 790, 1582, 830}, {898, 730, 1280, 770}},   // 10 px in sight: wholly back
      {one, {-50, 0, 332, 40}, {0, 0, 382, 40}},              // a top panel does not push it down
      {one, {0, 0, 2000, 40}, {0, 0, 1280, 40}},              // wider than the monitor: cut
      {two, {2200, 500, 2582, 540}, {1872, 500, 2254, 540}},  // the second monitor's own edges
      {two, {1250, 500, 1632, 540}, {1280, 500, 1662, 540}},  // mostly on the second: onto it
      {two, {5000, 5000, 5382, 5040}, {1872, 828, 2254, 868}},  // on none: the nearest
  };
  for (const auto& c : cases) {
    trect r = keepwhollyon(c.monitors, c.in);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top;
  }
  EXPECT_EQ(keepwhollyon({}, trect{-5, -5, 5, 5}), (trect{-5, -5, 5, 5}));  // no monitors known
}

}  // namespace
