/*
 * Fills a window's pixels from colourat at their screen position, or with the desktop colour when
 * the none flag is set, and records each call.
 */
#include "platform/fake/fakewallpaper.h"

tcolor tfakewallpaper::colourat(int x, int y) const {
  // Each channel wraps at 256: at x = 100 with generation 0, red is 300 - 256 = 44.
  return rgb(std::uint8_t(x * 3 + generation * 40), std::uint8_t(y * 5), std::uint8_t(x + y + generation));
}

void tfakewallpaper::paint(int left, int top, const tpixelview& out) {
  ++paints;
  lastrect = {left, top, left + out.width, top + out.height};
  if (!out.valid()) return;
  if (none) {
    fillpixels(out, {0, 0, out.width, out.height}, cldesktop);
    return;
  }
  const int bytes = out.bitcount / 8;
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* p = out.row(y);
    for (int x = 0; x < out.width; ++x, p += bytes) {
      tcolor c = colourat(left + x, top + y);
      // Pixels are stored blue, green, red.
      p[0] = std::uint8_t(getbvalue(c));
      p[1] = std::uint8_t(getgvalue(c));
      p[2] = std::uint8_t(getrvalue(c));
      if (bytes == 4) p[3] = 0;
    }
  }
}
