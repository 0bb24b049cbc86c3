#include "dialogs/programicon.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {
tcolor mix(tcolor a, tcolor b, double t) {
  auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return rgb(m(getrvalue(a), getrvalue(b)), m(getgvalue(a), getgvalue(b)), m(getbvalue(a), getbvalue(b)));
}
}  // namespace

ticonimage renderprogramicon(int size) {
  size = std::clamp(size, 8, 256);
  // Drawn on a 32-unit grid scaled to the size.
  auto u = [size](double v) { return int(std::lround(v * size / 32.0)); };
  tbitmap bmp;
  bmp.setSize(size, size);
  tcanvas& c = bmp.Canvas();
  c.Brush().setStyle(bsSolid);
  c.Brush().setColor(rgb(40, 44, 56));
  c.FillRect({0, 0, size, size});
  // The panel's face: lighter above, as the panels' shaded silver.
  int face = std::max(1, u(2));
  for (int y = face; y < size - face; ++y) {
    c.Brush().setColor(mix(rgb(236, 236, 240), rgb(168, 170, 180), double(y) / size));
    c.FillRect({face, y, size - face, y + 1});
  }
  // Title mark at the top left.
  c.Brush().setColor(rgb(32, 40, 72));
  c.FillRect({u(5), u(5), u(17), u(5) + std::max(1, u(3))});
  // Gauge trough, then the fill with its slanted edge, left colour to right colour.
  trect trough{u(4), u(12), size - u(4), size - u(5)};
  c.Brush().setColor(rgb(70, 74, 90));
  c.FillRect(trough);
  const tcolor left = rgb(0, 72, 208), right = rgb(0, 220, 255);
  const double slant = (trough.height()) * 0.35;
  const int fillright = trough.left + int(trough.width() * 0.72);
  for (int y = trough.top + 1; y < trough.bottom - 1; ++y) {
    double t = double(y - trough.top) / std::max(1, trough.height());
    int xr = int(std::lround(fillright + slant * (0.5 - t)));
    for (int x = trough.left + 1; x < std::min(xr, trough.right - 1); ++x)
      c.setPixels(x, y, mix(left, right, std::min(1.0, double(x - trough.left) / std::max(1, fillright - trough.left))));
  }
  // Value mark at the bottom right.
  c.Brush().setColor(rgb(255, 255, 255));
  int vh = std::max(1, u(2));
  c.FillRect({size - u(12), size - u(5) - 1 - vh - std::max(1, u(1)), size - u(6), size - u(5) - 1 - std::max(1, u(1))});

  ticonimage im;
  im.width = im.height = size;
  im.pixels.resize(std::size_t(size) * std::size_t(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      tcolor p = c.Pixels(x, y);
      im.pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
          0xFF000000u | std::uint32_t(getrvalue(p)) << 16 | std::uint32_t(getgvalue(p)) << 8 | std::uint32_t(getbvalue(p));
    }
  // Rounded corners: the corner pixels are see-through.
  for (int x : {0, size - 1})
    for (int y : {0, size - 1}) im.pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] = 0;
  return im;
}

const ticon& programicon() {
  static const ticon icon = [] {
    ticon i;
    i.images = {renderprogramicon(16), renderprogramicon(32)};
    return i;
  }();
  return icon;
}
