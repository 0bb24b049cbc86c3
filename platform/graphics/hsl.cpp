/*
 * Converts colours to hue, saturation and luminance and back, working in doubles from 0 to 1 and
 * rounding at the end, so a round trip can shift a channel slightly.
 */
#include "platform/graphics/hsl.h"

#include <algorithm>
#include <cmath>

thsl rgbtohsl(tcolor c) {
  double r = getrvalue(c) / 255.0, g = getgvalue(c) / 255.0, b = getbvalue(c) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  double d = mx - mn;
  // Greys have no hue: h and s stay 0 and the divisions by d are skipped.
  if (d > 1e-12) {
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
      h = (g - b) / d;
    else if (mx == g)
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    h /= 6;
    if (h < 0) h += 1;
  }
  thsl out{int(std::lround(h * hslmax)), int(std::lround(s * hslmax)), int(std::lround(l * hslmax))};
  // A hue just under a full turn rounds up to 240, which is stored as 0.
  if (out.h >= hslmax) out.h -= hslmax;
  return out;
}

namespace {
double channel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}
}  // namespace

tcolor hsltorgb(thsl hsl) {
  // The second remainder brings negative hues into range: -30 becomes 210.
  int hh = ((hsl.h % hslmax) + hslmax) % hslmax;
  double h = double(hh) / hslmax;
  double s = std::clamp(hsl.s, 0, hslmax) / double(hslmax);
  double l = std::clamp(hsl.l, 0, hslmax) / double(hslmax);
  if (s == 0) {
    int v = int(std::lround(l * 255));
    return rgb(v, v, v);
  }
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  auto to8 = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return rgb(to8(channel(m1, m2, h + 1.0 / 3)), to8(channel(m1, m2, h)), to8(channel(m1, m2, h - 1.0 / 3)));
}
