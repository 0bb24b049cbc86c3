/*
 * Builds immutable colour tables and hands them out as shared handles. CreatePalette, CopyPalette
 * and makedefault each fill a vector that becomes the entries of a new const tpalette, whose
 * constructor caps the length. DefaultPalette builds its three tables once and returns those same
 * handles on later calls, while CopyPalette makes a distinct one.
 */
#include "platform/graphics/palette.h"

#include <algorithm>
#include <climits>

tpalette::tpalette(std::vector<tpaletteentry> entries) : entries_(std::move(entries)) {
  if (entries_.size() > std::size_t(maxentries)) entries_.resize(std::size_t(maxentries));
}

// Entry does no range check, so i must lie within 0..Count()-1. peFlags plays no part in the
// colour.
tcolor tpalette::Color(int i) const {
  const tpaletteentry& e = Entry(i);
  return rgb(e.peRed, e.peGreen, e.peBlue);
}

int tpalette::NearestIndex(tcolor c) const {
  const int r = getrvalue(c), g = getgvalue(c), b = getbvalue(c);
  // The largest distance is 3 * 255 * 255 = 195075, so it fits an int and the first entry always
  // beats INT_MAX; best stays -1 only when there are no entries.
  int best = -1, bestd = INT_MAX;
  for (int i = 0; i < Count(); ++i) {
    const tpaletteentry& e = entries_[std::size_t(i)];
    const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestd) {
      bestd = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

hpalette CreatePalette(const tpaletteentry* entries, int count) {
  // An oversized count is refused here, not cut to 256 as the constructor would do.
  if (!entries || count < 1 || count > tpalette::maxentries) return nullptr;
  return std::make_shared<const tpalette>(std::vector<tpaletteentry>(entries, entries + count));
}

int GetPaletteEntries(const hpalette& palette, int start, int count, tpaletteentry* out) {
  if (!palette) return 0;
  if (!out) return palette->Count();
  if (start < 0 || count <= 0 || start >= palette->Count()) return 0;
  // Cuts the request at the palette's end: with 16 entries, start 10 and count 20 give n = 6.
  const int n = std::min(count, palette->Count() - start);
  std::copy_n(palette->Entries().begin() + start, n, out);
  return n;
}

hpalette CopyPalette(const hpalette& palette) {
  if (!palette) return nullptr;
  return std::make_shared<const tpalette>(palette->Entries());
}

namespace {

// The 16 colours of the classic standard palette, in its order.
constexpr tpaletteentry standard16[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};

hpalette makedefault(int bitcount) {
  std::vector<tpaletteentry> e;
  if (bitcount == 1) {
    e = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (bitcount == 4) {
    e.assign(std::begin(standard16), std::end(standard16));
  } else if (bitcount == 8) {
    e.assign(std::begin(standard16), std::end(standard16));
    // 16 + 216 + 24 fills exactly maxentries. Cube colour (r, g, b) sits at 16 + 36r + 6g + b, so
    // pure red (5, 0, 0) is entry 196.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          e.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51), 0});
    for (int i = 1; i <= 24; ++i) {
      // Greys run from 10 (i = 1) to 244 (i = 24); black and white, the ends of the ramp, are
      // already in the cube.
      const auto v = std::uint8_t(i * 255 / 25);
      e.push_back({v, v, v, 0});
    }
  } else {
    return nullptr;
  }
  return std::make_shared<const tpalette>(std::move(e));
}

}  // namespace

hpalette DefaultPalette(int bitcount) {
  static const hpalette p1 = makedefault(1), p4 = makedefault(4), p8 = makedefault(8);
  switch (bitcount) {
    case 1: return p1;
    case 4: return p4;
    case 8: return p8;
    default: return nullptr;
  }
}
