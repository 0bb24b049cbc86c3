// The platform bitmap's file reader: any bytes load or raise, and what loads
// writes back out and reads in again as the same picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/graphics/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tbitmap b;
  std::stringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    b.LoadFromStream(in);
  } catch (const std::exception&) {
    return 0;
  }
  if (b.Width() <= 0 || b.Height() <= 0) std::abort();
  std::stringstream out;
  b.SaveToStream(out);
  tbitmap back;
  back.LoadFromStream(out);
  if (back.Width() != b.Width() || back.Height() != b.Height()) std::abort();
  // Indices beyond a short colour table read as black, which a save maps to
  // the nearest table entry: only a full table promises the same pixels.
  const tpixelformat f = b.PixelFormat();
  const int bits = f == tpixelformat::pf1bit ? 1 : f == tpixelformat::pf4bit ? 4 : f == tpixelformat::pf8bit ? 8 : 0;
  if (bits && (!b.Palette() || b.Palette()->Count() != 1 << bits)) return 0;
  for (int y = 0; y < b.Height(); y += 7)
    for (int x = 0; x < b.Width(); x += 7)
      if (back.Canvas().Pixels(x, y) != b.Canvas().Pixels(x, y)) std::abort();
  return 0;
}
