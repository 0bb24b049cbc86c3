#include "gauge/halftone.h"

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "surface/bitmapex.h"

namespace {

bool fullcolour(const tbitmap& b) {
  tpixelformat f = b.PixelFormat();
  return f == tpixelformat::pfDevice || f == tpixelformat::pf24bit || f == tpixelformat::pf32bit;
}

// Full-colour pictures are mixed where they lie (the pixels are kept as BGRX
// rows whatever the declared format), with the very arithmetic of the DIB
// way below, which costs a hundred times as much. The see-through byte is
// mixed as the colours are (0 from two opaque pictures, as from there): half
// of a see-through picture over white is half white over what lies beneath.
void mixinplace(tbitmap& a, const tbitmap& b, double r) {
  const tpixelview& to = a.View();
  const tpixelview& from = b.View();
  if (r == 0.5) {
    // Half and half, the panels' only mix: in whole numbers (a + b) div 2 is the same figure.
    for (int y = 0; y < to.height; ++y) {
      std::uint8_t* p = to.row(y);
      const std::uint8_t* q = from.row(y);
      for (int x = 0; x < to.width * 4; x += 4) {
        for (int c = 0; c < 4; ++c) p[x + c] = std::uint8_t((p[x + c] + q[x + c]) >> 1);
      }
    }
    return;
  }
  for (int y = 0; y < to.height; ++y) {
    std::uint8_t* p = to.row(y);
    const std::uint8_t* q = from.row(y);
    for (int x = 0; x < to.width; ++x, p += 4, q += 4) {
      for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(int(p[c] * (1.0 - r) + q[c] * r));
    }
  }
}

}  // namespace

bool mixhalftone(tbitmap& a, tbitmap& b, double r) {
  if (fullcolour(a) && fullcolour(b) && a.View().bitcount == 32 && b.View().bitcount == 32) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    if (!a.Empty()) mixinplace(a, b, r);
    return true;
  }
  tbitmapex first, second;
  first.Assign(&a);
  second.Assign(&b);
  if (first.Width() != second.Width() || first.Height() != second.Height()) return false;
  TDIBPixelFormat format = first.PixelFormat();
  bool converted = format == pf8Bit || format == pf1Bit || format == pf4Bit || format == pf4BitRLE;
  if (converted) {
    first.SetPixelFormat(pf24Bit);
    second.SetPixelFormat(pf24Bit);
  }
  // Per pixel, in floating point, in 24 bits for the palette reduction after.
  int w = first.Width(), h = first.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      tcolor pa = first.Pixels(x, y), pb = second.Pixels(x, y);
      auto mix = [r](int ca, int cb) { return int(ca * (1.0 - r) + cb * r); };
      first.SetPixel(x, y,
                     rgb(mix(getrvalue(pa), getrvalue(pb)), mix(getgvalue(pa), getgvalue(pb)),
                         mix(getbvalue(pa), getbvalue(pb))));
    }
  if (converted) {
    first.SetPixelFormat(pf8Bit);
    second.SetPixelFormat(pf8Bit);
  }
  a.Assign(&first);
  // The picture now holds the reduced colours and their palette.
  if (converted) a.setPixelFormat(tpixelformat::pf8bit);
  return true;
}
