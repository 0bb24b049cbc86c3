// The platform bitmap: a picture with a canvas, a declared pixel format and a
// palette, and the DIB structures and GetDIBits/SetDIBits exchange that the
// device-independent bitmap classes build on.
//
// Storage: whatever the declared format, the pixels are kept as 32-bit BGRX
// rows (top-down) so that the canvas draws in full colour. The pixel format
// and palette say how the picture is exchanged: GetDIBits of 1, 4 or 8 bits
// maps every pixel to the nearest entry of the bitmap's palette (the default
// palette of that bit count when it has none), so a picture drawn in palette
// colours reads back as exactly its indices. GetObject reports the declared
// depth (32 for pfDevice).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/palette.h"

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr unsigned DIB_RGB_COLORS = 0;
constexpr unsigned DIB_PAL_COLORS = 1;

// BITMAPINFOHEADER, laid out as in the files (40 bytes, little-endian host).
struct tbitmapinfoheader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // negative: top-down rows
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = BI_RGB;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(tbitmapinfoheader) == 40);

// RGBQUAD: one colour table entry as stored in a DIB.
struct trgbquad {
  std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
  friend bool operator==(const trgbquad&, const trgbquad&) = default;
};
static_assert(sizeof(trgbquad) == 4);

// Bytes of one DIB row: ((width x bitcount + 31) div 32) x 4.
constexpr int DIBStride(int width, int bitcount) { return ((width * bitcount + 31) / 32) * 4; }
// Entries of a DIB's colour table: biClrUsed, or 2^bitcount when that is 0
// and bitcount is 8 or less; at most 256.
int DIBColorCount(const tbitmapinfoheader& header);

// What GetObject tells of a bitmap (BITMAP).
struct tbitmapobject {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;  // of a row at bmBitsPixel, rounded to 2 bytes
  int bmPlanes = 1;
  int bmBitsPixel = 32;
};

enum class tpixelformat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

class tbitmap : public tgraphic {
 public:
  tbitmap();
  ~tbitmap() override;

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  // A size change keeps the overlapping pixels and fills new area white.
  // Negative values count as 0.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  void setSize(int width, int height);
  bool GetEmpty() const override { return width_ == 0 || height_ == 0; }

  tcanvas& Canvas() { return canvas_; }
  // The pixels: 32-bit BGRX, top-down; invalid (bits nullptr) while empty.
  const tpixelview& View() const { return view_; }

  tpixelformat PixelFormat() const { return format_; }
  // Only the declared format changes; the pixels stay as they are.
  void setPixelFormat(tpixelformat format);
  // The bitmap's own palette (nullptr = none).
  const hpalette& Palette() const { return palette_; }
  void setPalette(hpalette palette);
  // The palette used for exchange at a bit count of 8 or less: the own
  // palette, else the default one of that bit count.
  hpalette ExchangePalette(int bitcount) const;

  tbitmapobject GetObject() const;

  // Reads rows into DIB rows described by header (width, height with its
  // sign, bit count 1, 4, 8, 24 or 32, BI_RGB). start and lines count DIB
  // rows from the buffer's first row (the bottom row of a bottom-up DIB);
  // bits points at DIB row start. Columns and rows beyond the bitmap are
  // zero. colors (may be nullptr) receives 2^bitcount entries for 8 bits or
  // less; biClrUsed is set to 0 and biSizeImage to the image size. With bits
  // nullptr and biBitCount 0 the header is filled in from the bitmap.
  // Returns the number of rows read, 0 on failure.
  int GetDIBits(int start, int lines, void* bits, tbitmapinfoheader& header, trgbquad* colors) const;
  // Writes DIB rows (1, 4, 8 bits with a colour table, 24, 32 bits) into the
  // pixels; same row numbering. Returns the number of rows written.
  int SetDIBits(int start, int lines, const void* bits, const tbitmapinfoheader& header,
                const trgbquad* colors);

  void Draw(tcanvas& canvas, const trect& rect) override;
  // nullptr empties the bitmap; a tbitmap is copied (pixels, format,
  // palette); anything else goes the base way.
  void Assign(tobject* source) override;

  // Windows bitmap files at the declared depth (pfDevice and pf32bit: 24
  // bits). Reads uncompressed 1, 4, 8, 24 and 32-bit files.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) override;
  // CF_DIB: a packed DIB (header, colours, rows) at the declared depth.
  void LoadFromClipboardFormat(unsigned format, const hglobal& data, const hpalette& palette) override;
  void SaveToClipboardFormat(unsigned& format, hglobal& data, hpalette& palette) override;

 private:
  void resize(int width, int height);
  int exchangebits() const;
  bool loadpacked(const std::uint8_t* data, std::size_t size);
  std::vector<std::uint8_t> savepacked() const;

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  tpixelview view_{};
  tpixelformat format_ = tpixelformat::pfDevice;
  hpalette palette_;
  tcanvas canvas_;
};
