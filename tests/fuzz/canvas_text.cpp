// The canvas's text calls on any UTF-8 (or not) text, face, height and style,
// at any place on bitmaps of every pixel format, clipped or not. The input:
// face, height (two bytes), style, pixel format, x, y, clip rectangle, then
// the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {
constexpr const char* faces[] = {"Arial", "ＭＳ Ｐゴシック", "Courier New", "Times New Roman", "", "no such face"};
constexpr tpixelformat formats[] = {tpixelformat::pfDevice, tpixelformat::pf1bit, tpixelformat::pf4bit,
                                    tpixelformat::pf8bit,   tpixelformat::pf24bit, tpixelformat::pf32bit};
constexpr std::size_t header = 10;
}  // namespace

// fontconfig keeps its configuration behind offsets rather than pointers, which
// the leak checker cannot follow: what it parses at start looks lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + header, size - header);
  tbitmap b;
  b.setPixelFormat(formats[data[4] % std::size(formats)]);
  b.setSize(40 + data[4] / 8, 20 + data[5] % 32);
  tcanvas& c = b.Canvas();
  c.Font().setName(faces[data[0] % std::size(faces)]);
  c.Font().setHeight(std::int16_t(data[1] | data[2] << 8));
  c.Font().setStyle(tfontstyles(data[3] & 15));
  c.Font().setColor(tcolor(data[3]) * 0x010101u);
  c.Brush().setStyle(data[3] & 16 ? bsClear : bsSolid);
  const int x = std::int8_t(data[6]), y = std::int8_t(data[7]);
  const tsize ext = c.TextExtent(text);
  if (ext.cx < 0 || ext.cy < 0 || c.TextWidth(text) != ext.cx || c.TextHeight(text) != ext.cy) std::abort();
  c.TextOut(x, y, text);
  const trect r{std::int8_t(data[8]) / 2, std::int8_t(data[9]) / 2, std::int8_t(data[8]) / 2 + data[5] % 64,
                std::int8_t(data[9]) / 2 + data[4] % 64};
  c.TextRect(r, x, y, text);
  c.setClipRect(r);
  c.TextOut(-x, y, text);
  c.ResetClipRect();
  c.TextChange(x, y, text, text.substr(0, text.size() / 2));
  return 0;
}
