/*
 * Checks rgbtohsl and hsltorgb against each other on a scale that ends at 240: exactly for
 * well-known colours, within 3 per channel over a grid of colours.
 */
#include "platform/graphics/hsl.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Hsl, KnownColoursOnTheDialogScale) {
  struct {
    tcolor c;
    thsl hsl;
  } cases[] = {
      {clBlack, {0, 0, 0}},       {clWhite, {0, 0, 240}},    {clRed, {0, 240, 120}},
      {clLime, {80, 240, 120}},   {clBlue, {160, 240, 120}}, {clGray, {0, 0, 120}},
      {clYellow, {40, 240, 120}}, {clNavy, {160, 240, 60}},  {rgb(255, 128, 128), {0, 240, 180}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.c);
    EXPECT_EQ(rgbtohsl(k.c), k.hsl);
    EXPECT_EQ(hsltorgb(k.hsl), k.c);
  }
}

TEST(Hsl, EveryColourSurvivesTheRoundTripWithinRounding) {
  // The steps 15, 17 and 51 all divide 255, so each channel reaches both its ends.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) {
        tcolor back = hsltorgb(rgbtohsl(rgb(r, g, b)));
        EXPECT_LE(std::abs(getrvalue(back) - r), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(getgvalue(back) - g), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(getbvalue(back) - b), 3) << r << "," << g << "," << b;
      }
}

TEST(Hsl, OutOfRangeValuesAreClampedAndHueWraps) {
  EXPECT_EQ(hsltorgb({240, 240, 120}), clRed);
  // Hue wraps by 240, so -80 becomes 160, blue. Saturation and luminosity are clamped instead: 999
  // counts as 240.
  EXPECT_EQ(hsltorgb({-80, 240, 120}), clBlue);
  EXPECT_EQ(hsltorgb({0, 999, 999}), clWhite);
  EXPECT_EQ(hsltorgb({0, -5, -5}), clBlack);
}
