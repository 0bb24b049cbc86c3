/*
 * Checks how a whole-number display scale is chosen from a setting, an environment value and a
 * DPI, how that DPI is read from resource text, and how the scale in use is limited. The choice
 * takes its sources as arguments, so the table needs no display.
 */
#include "platform/ui/scale.h"

#include <gtest/gtest.h>

namespace {

// The DPI is divided by 96 and rounded: 120 gives 1.25 and so 1, while 40 gives 0.42 and is raised
// from 0 to 1. An unusable setting or environment value is passed over for the next source, not
// clamped.
TEST(scale, TheSettingThenTheEnvironmentThenXftDpiDecide) {
  struct {
    int setting;
    const char* environment;
    double dpi;
    int scale;
  } cases[] = {
      {0, nullptr, 0, 1},      // nothing set
      {0, nullptr, 96, 1},     {0, nullptr, 192, 2},  {0, nullptr, 144, 2},  // 1.5 rounds up
      {0, nullptr, 120, 1},    {0, nullptr, 288, 3},  {0, nullptr, 9600, 4},  // held to 4
      {0, nullptr, 40, 1},                                                    // never 0
      {0, "2", 96, 2},         {0, "3", 192, 3},      // the environment before Xft.dpi
      {0, "0", 192, 2},        {0, "5", 192, 2},      {0, "2x", 96, 1},  {0, "", 192, 2},  // not 1-4
      {1, "3", 192, 1},        {4, nullptr, 0, 4},    // the setting before both
      {7, "2", 0, 2},          {-1, nullptr, 192, 2},  // a setting outside 1-4 counts as unset
  };
  for (const auto& c : cases)
    EXPECT_EQ(choosescale(c.setting, c.environment, c.dpi), c.scale)
        << c.setting << " " << (c.environment ? c.environment : "-") << " " << c.dpi;
}

// Blanks may stand on both sides of the colon, and the name must match from the start of its line.
// A missing or non-numeric value reads as 0, which the choice above treats as not set.
TEST(scale, XftDpiIsReadFromTheResourceDatabase) {
  EXPECT_EQ(xftdpi("Xft.dpi:\t192\n"), 192);
  EXPECT_EQ(xftdpi("*customization:\t-color\nXft.antialias:\t1\nXft.dpi:\t144.5\nXft.hinting:\t1\n"), 144.5);
  EXPECT_EQ(xftdpi("Xft.dpi : 120"), 120);
  EXPECT_EQ(xftdpi("Xft.antialias:\t1\n"), 0);
  EXPECT_EQ(xftdpi("Xft.dpi:\tlarge\n"), 0);
  EXPECT_EQ(xftdpi("XXft.dpi:\t192\n"), 0);
  EXPECT_EQ(xftdpi(""), 0);
}

TEST(scale, TheScaleInUseIsHeldToOneToFour) {
  setdisplayscale(0);
  EXPECT_EQ(displayscale(), 1);
  setdisplayscale(9);
  EXPECT_EQ(displayscale(), 4);
  setdisplayscale(2);
  EXPECT_EQ(displayscale(), 2);
  // The scale is global state, so it is put back to 1 for whatever test runs next.
  setdisplayscale(1);
}

}  // namespace
