// Hue, saturation and luminance on the colour dialog's scale: each 0..240
// (hue 240 is hue 0 again), as users of such dialogs know them.
#pragma once
#include "platform/types.h"

constexpr int hslmax = 240;

struct thsl {
  int h = 0, s = 0, l = 0;
  friend bool operator==(const thsl&, const thsl&) = default;
};

thsl rgbtohsl(tcolor c);
// Values outside 0..240 are clamped (hue wraps).
tcolor hsltorgb(thsl hsl);
