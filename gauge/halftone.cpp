#include "gauge/halftone.h"

#include "platform/graphics/bitmap.h"
#include "surface/bitmapex.h"

bool mixhalftone(tbitmap& a, tbitmap& b, double r) {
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
  // Per pixel, in floating point: this runs when a panel rebuilds its
  // images, never per frame.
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
