// A software canvas over a tpixelview (a form's back
// buffer, a bitmap's pixels, a DIB's rows; 32-bit BGRX or 24-bit BGR rows,
// top-down or bottom-up). Its rules, which the panels' pixel-exact pictures
// rely on:
// - a line leaves out its end point;
// - Rectangle outlines with the pen and fills with the brush, leaving out the
//   right column and bottom row; with a clear pen the fill is one pixel
//   smaller still;
// - polygons are filled with the alternate (even-odd) rule, pixel centres
//   deciding, so a polygon's right and bottom edges are left out too;
// - text is written with the brush as background (opaque) or, with a clear
//   brush, glyphs only;
// - block copies combine source, destination and brush pattern by a raster
//   operation (any ternary ROP code; the usual ones on fast paths).
// Everything is clipped to the target and to the clip rectangle. Coordinates
// are logical: device = logical + Origin(). Use on one thread.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/object.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pixelview.h"
#include "platform/types.h"

class tgraphic;
namespace draw { struct tblitsource; }
struct tbitmapinfoheader;  // platform/bitmap.h
struct trgbquad;           // platform/bitmap.h

// Raster operations (ternary ROP codes).
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t PATINVERT = 0x005A0049;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t MERGECOPY = 0x00C000CA;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATPAINT = 0x00FB0A09;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Stretch modes; every mode stretches by picking the nearest pixel.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// What Pixels answers outside the target.
constexpr tcolor CLR_INVALID = 0xFFFFFFFF;

struct tsize {
  int cx = 0, cy = 0;
  friend bool operator==(const tsize&, const tsize&) = default;
};

// Cell metrics of the canvas font, in pixels (TEXTMETRIC's fields).
struct ttextmetric {
  int tmHeight = 0;           // ascent + descent: the height TextHeight reports
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;  // tmHeight less the em size
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

enum tpenstyle { psSolid, psClear };
enum tbrushstyle { bsSolid, bsClear };

class tpen {
 public:
  tcolor Color() const { return color_; }
  void setColor(tcolor c) { color_ = c; }
  // Lines wider than 1 are drawn as a square nib centred on the path.
  int Width() const { return width_; }
  void setWidth(int w) { width_ = w < 1 ? 1 : w; }
  tpenstyle Style() const { return style_; }
  void setStyle(tpenstyle s) { style_ = s; }
  void Assign(const tpen& other) { *this = other; }

 private:
  tcolor color_ = clBlack;
  int width_ = 1;
  tpenstyle style_ = psSolid;
};

class tbrush {
 public:
  tcolor Color() const { return color_; }
  void setColor(tcolor c) { color_ = c; }
  tbrushstyle Style() const { return style_; }
  void setStyle(tbrushstyle s) { style_ = s; }
  void Assign(const tbrush& other) { *this = other; }

 private:
  tcolor color_ = clWhite;
  tbrushstyle style_ = bsSolid;
};

class tcanvas : public tobject {
 public:
  // Without a target the canvas draws nothing but still measures text.
  tcanvas();
  explicit tcanvas(const tpixelview& view);
  ~tcanvas() override;
  tcanvas(const tcanvas&) = delete;
  tcanvas& operator=(const tcanvas&) = delete;

  // Re-points the canvas (after the buffer was reallocated or resized); the
  // clip rectangle is kept, and still cut to the new target.
  void setView(const tpixelview& view);
  const tpixelview& View() const { return view_; }
  bool HandleAllocated() const { return view_.valid(); }

  tpen& Pen() { return pen_; }
  tbrush& Brush() { return brush_; }
  tfont& Font() { return font_; }
  const tpen& Pen() const { return pen_; }
  const tbrush& Brush() const { return brush_; }
  const tfont& Font() const { return font_; }

  tpoint PenPos() const { return penpos_; }
  void setPenPos(tpoint p) { penpos_ = p; }
  // The raster operation of CopyRect, Draw and StretchDraw; SRCCOPY at first.
  std::uint32_t CopyMode() const { return copymode_; }
  void setCopyMode(std::uint32_t rop) { copymode_ = rop; }

  // Logical (0, 0) lies at device pixel Origin() (a control drawing on its
  // parent's buffer).
  tpoint Origin() const { return origin_; }
  void setOrigin(tpoint p);
  // In logical coordinates; drawing outside it is left out. Without one
  // (at first, and after ResetClipRect) ClipRect is the whole target.
  trect ClipRect() const;
  void setClipRect(const trect& r);
  void ResetClipRect();

  void MoveTo(int x, int y);
  // From the pen position to (x, y), leaving out (x, y); the pen moves there.
  void LineTo(int x, int y);
  void Polyline(const tpoint* points, int count);
  void Polyline(std::initializer_list<tpoint> points) { Polyline(points.begin(), int(points.size())); }
  // Filled with the brush by the alternate rule, outlined with the pen.
  void Polygon(const tpoint* points, int count);
  void Polygon(std::initializer_list<tpoint> points) { Polygon(points.begin(), int(points.size())); }
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const trect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  // The brush over r, right and bottom exclusive; a clear brush fills nothing.
  void FillRect(const trect& r);
  // A one-pixel frame just inside r in the brush colour.
  void FrameRect(const trect& r);

  // Text at (x, y) = top left of its cell; UTF-8. The pen moves to the end
  // of the text, so that the next piece of text can follow on.
  void TextOut(int x, int y, std::string_view text);
  // Like TextOut, but clipped to r; an opaque brush fills all of r.
  void TextRect(const trect& r, int x, int y, std::string_view text);
  // Where text after, drawn at (x, y), can differ from text before drawn there:
  // the ink of the glyphs that differ, while both keep their pens together (an
  // empty rectangle when nothing differs); nullopt once their pens part.
  std::optional<trect> TextChange(int x, int y, std::string_view before, std::string_view after) const;
  // Width = sum of the glyph advances; height = the font's cell height. What
  // TextOut covers lies within (x, y) .. (x + cx, y + cy), overhangs of
  // italic and synthesised bold glyphs aside.
  tsize TextExtent(std::string_view text) const;
  int TextWidth(std::string_view text) const { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) const { return TextExtent(text).cy; }
  ttextmetric GetTextMetrics() const;

  // 0x00BBGGRR; CLR_INVALID outside the target or the clip rectangle.
  tcolor Pixels(int x, int y) const;
  void setPixels(int x, int y, tcolor c);

  // Block copies. The brush colour is the pattern (P) of the raster
  // operation. False when nothing could be done (no target, a bad source).
  bool BitBlt(int x, int y, int width, int height, const tcanvas& source, int sx, int sy,
              std::uint32_t rop);
  bool BitBlt(int x, int y, int width, int height, const tpixelview& source, int sx, int sy,
              std::uint32_t rop);
  // Nearest-pixel stretch; a negative width or height mirrors.
  bool StretchBlt(int x, int y, int width, int height, const tcanvas& source, int sx, int sy,
                  int swidth, int sheight, std::uint32_t rop);
  bool StretchBlt(int x, int y, int width, int height, const tpixelview& source, int sx, int sy,
                  int swidth, int sheight, std::uint32_t rop);
  // From source's srcrect into dest, stretched, by CopyMode.
  void CopyRect(const trect& dest, const tcanvas& source, const trect& srcrect);

  // From uncompressed DIB rows of 1, 4, 8 (colour table), 24 or 32 bits
  // (BI_RGB, or BI_BITFIELDS with the masks 0xFF0000, 0xFF00, 0xFF),
  // bottom-up (height > 0) or top-down (height < 0). The source
  // rectangle's sy counts from the bottom row of a bottom-up DIB. usage must
  // be DIB_RGB_COLORS. Returns the number of source rows, 0 on failure.
  int StretchDIBits(int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                    const void* bits, const tbitmapinfoheader& header, const trgbquad* colors,
                    unsigned usage, std::uint32_t rop);
  // Returns the previous mode.
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return stretchmode_; }

  void Draw(int x, int y, tgraphic& graphic);
  void StretchDraw(const trect& r, tgraphic& graphic);

  // A SRCCOPY BitBlt of source's rectangle to (x, y) that writes only the
  // pixels that differ, and answers the rectangle (in this canvas's logical
  // coordinates, within its clip) holding every pixel it changed; empty when
  // none did, so that nothing need be put on screen. Where that cannot be
  // told cheaply (another format, a rectangle leaving the source) it is a
  // plain BitBlt and answers the whole rectangle.
  trect CopyChanged(int x, int y, int width, int height, const tcanvas& source, int sx, int sy);

 private:
  void updateclip();
  void plot(int x, int y, const std::uint8_t* px);
  void fillrectdevice(trect r, tcolor c);
  void drawline(int x0, int y0, int x1, int y1);
  // Returns the text's width (its advance).
  int drawtext(int x, int y, std::string_view text, bool opaque);
  bool blit(int x, int y, int width, int height, const draw::tblitsource& src, int sx, int sy, int swidth,
            int sheight, std::uint32_t rop);

  tpixelview view_{};
  tpen pen_;
  tbrush brush_;
  tfont font_;
  tpoint penpos_{};
  tpoint origin_{};
  std::uint32_t copymode_ = SRCCOPY;
  int stretchmode_ = BLACKONWHITE;
  trect clip_{};        // logical
  bool hasclip_ = false;
  trect deviceclip_{};  // target bounds cut by clip_, device coordinates
};
