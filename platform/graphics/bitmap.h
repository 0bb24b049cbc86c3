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
#include "platform/graphics/dibformat.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/palette.h"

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
  // bits). Reads uncompressed 1, 4, 8, 16, 24 and 32-bit files with an info
  // or core header; bad data raises EInvalidGraphic (an EDIBFormatError that
  // says what was wrong), a short stream EReadError.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) override;
  // CF_DIB: a packed DIB (header, colours, rows) at the declared depth.
  void LoadFromClipboardFormat(unsigned format, const hglobal& data, const hpalette& palette) override;
  void SaveToClipboardFormat(unsigned& format, hglobal& data, hpalette& palette) override;

 private:
  void resize(int width, int height);
  int exchangebits() const;
  void exchangedib(tbitmapinfoheader& header, std::vector<trgbquad>& colors, std::vector<std::uint8_t>& bits) const;
  std::vector<std::uint8_t> savepacked() const;
  // Reads a DIB file (packedsize < 0) or a packed block of packedsize bytes.
  void takedib(tdibreader& in, std::int64_t packedsize);

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  tpixelview view_{};
  tpixelformat format_ = tpixelformat::pfDevice;
  hpalette palette_;
  tcanvas canvas_;
};
