/*
 * Fills a rectangle of a 24- or 32-bit pixel view with one colour, clipped to the view, storing
 * each pixel as blue, green, red.
 */
#include "platform/ui/wallpaper.h"

#include <algorithm>

void fillpixels(const tpixelview& out, const trect& r, tcolor c) {
  if (!out.valid()) return;
  trect clip = intersectrect(r, {0, 0, out.width, out.height});
  if (clip.empty()) return;
  const int bytes = out.bitcount / 8;
  const std::uint8_t b = std::uint8_t(getbvalue(c)), g = std::uint8_t(getgvalue(c)), red = std::uint8_t(getrvalue(c));
  for (int y = clip.top; y < clip.bottom; ++y) {
    std::uint8_t* p = out.row(y) + std::ptrdiff_t(clip.left) * bytes;
    for (int x = clip.left; x < clip.right; ++x, p += bytes) {
      p[0] = b;
      p[1] = g;
      p[2] = red;
      // The spare fourth byte is written as zero, not as opaque.
      if (bytes == 4) p[3] = 0;
    }
  }
}
