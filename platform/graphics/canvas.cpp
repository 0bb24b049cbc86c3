/*
 * Draws lines, shapes, text and pixel blocks into rows of 3 or 4 bytes per pixel that belong to
 * someone else. Public calls take logical coordinates, add the origin and pass device coordinates
 * to a few helpers, which clip and write. The device clip is derived from the view, the origin and
 * the user's clip, so each change to one of these recomputes it; it never reaches outside the
 * view, and the helpers rely on that for their memory bounds. The block copies and stretches end
 * in blit, except that CopyChanged compares and copies suitable rows itself. Work buffers are per
 * thread and shared between calls.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dibrow.h"
#include "platform/fonts/fontengine.h"
#include "platform/graphics/rasterop.h"
#include "platform/graphics/utf8.h"
#include "platform/graphics/graphic.h"

// Where a block copy reads from: canvas rows or DIB rows. Palette-based rows
// carry a table of ready-made destination pixels (B, G, R, 0).
struct draw::tblitsource {
  const std::uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0, bitcount = 32;
  bool bottomup = false;
  // Borrowed, not owned: StretchDIBits points this at an array on its stack, which has to outlive
  // the blit.
  const std::uint8_t (*table)[4] = nullptr;
  int tablesize = 0;

  bool valid() const { return bits && width > 0 && height > 0; }
  const std::uint8_t* row(int y) const {
    // y counts from the top of the picture in either layout. With 10 bottom-up rows, row(0) is the
    // tenth row in memory.
    return bits + std::ptrdiff_t(bottomup ? height - 1 - y : y) * stride;
  }
  static tblitsource of(const tpixelview& v) {
    tblitsource s;
    // An invalid view yields null bits, which blit refuses only if the raster operation reads a
    // source.
    if (!v.valid()) return s;
    s.bits = v.bits;
    s.width = v.width;
    s.height = v.height;
    s.stride = v.stride;
    s.bitcount = v.bitcount;
    s.bottomup = v.bottomup;
    return s;
  }
};

namespace {

// Reused between calls so that per-frame drawing does not allocate.
thread_local std::vector<std::uint8_t> scratchrow, patternrow, sourcecopy;
// For a stretch, the source column of each visible destination column, or -1 where the source has
// none.
thread_local std::vector<int> columnmap;
// The x positions where polygon edges cross the current pixel row.
thread_local std::vector<double> crossings;

inline void colorbytes(tcolor c, std::uint8_t* px) {
  px[0] = std::uint8_t(getbvalue(c));
  px[1] = std::uint8_t(getgvalue(c));
  px[2] = std::uint8_t(getrvalue(c));
  px[3] = 0;
}

// The buffer only grows and is not cleared, so callers must write what they later read. Growing it
// again may move it and make earlier pointers stale.
inline std::uint8_t* grow(std::vector<std::uint8_t>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// n pixels of colour px at d: one pixel, then doubling copies.
inline void fillpixels(std::uint8_t* d, int n, int bpp, const std::uint8_t* px) {
  if (n <= 0) return;
  std::memcpy(d, px, std::size_t(bpp));
  const std::size_t total = std::size_t(n) * std::size_t(bpp);
  for (std::size_t done = std::size_t(bpp); done < total;) {
    // The copied part never exceeds what is already filled, so source and target do not overlap.
    // For 10 pixels of 4 bytes the filled length goes 4, 8, 16, 32, 40.
    const std::size_t k = std::min(done, total - done);
    std::memcpy(d + done, d, k);
    done += k;
  }
}

// Rows of different depth: the colour bytes converted, X set to 0.
inline void convertrow(std::uint8_t* d, int dbpp, const std::uint8_t* s, int sbpp, int n) {
  if (dbpp == 4) {
    for (int i = 0; i < n; ++i, d += 4, s += sbpp) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 0;
    }
  } else {
    for (int i = 0; i < n; ++i, d += 3, s += sbpp) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

inline std::uint8_t blend(int d, int c, int a) {
  // Divides by 255 with rounding, using only shifts. For d = 200, c = 0, a = 128 the sum is 25528;
  // adding 99 and shifting gives 100, the rounded value of 99.6.
  const int t = d * (255 - a) + c * a + 128;
  return std::uint8_t((t + (t >> 8)) >> 8);
}

// The four bytes of a BGRX pixel, each in a 16-bit lane, so that one multiply
// blends them all; per lane exactly blend() above. Ink is opaque: its see-through
// byte is 0, so a glyph's edge over a see-through pixel is as see-through as
// the ink leaves it.
constexpr std::uint64_t lanes = 0x00FF00FF00FF00FFull;
// Leaves an empty byte above each colour byte: 0x00112233 becomes 0x0000001100220033.
inline std::uint64_t spread(std::uint32_t p) {
  return (p & 0xFFu) | (std::uint64_t(p & 0xFF00u) << 8) | (std::uint64_t(p & 0xFF0000u) << 16) |
         (std::uint64_t(p & 0xFF000000u) << 24);
}
inline std::uint32_t blendpixel(std::uint32_t d, std::uint64_t color, int a) {
  // A lane reaches at most 255 * 255 + 128 = 65153, and 65407 after the correction below, so
  // nothing carries into its neighbour.
  const std::uint64_t t = spread(d) * std::uint64_t(255 - a) + color * std::uint64_t(a) + 0x0080008000800080ull;
  const std::uint64_t u = ((t + ((t >> 8) & lanes)) >> 8) & lanes;
  return std::uint32_t(u & 0xFF) | std::uint32_t((u >> 8) & 0xFF00) | std::uint32_t((u >> 16) & 0xFF0000) |
         std::uint32_t((u >> 24) & 0xFF000000u);
}

// One source pixel as destination bytes.
inline void fetch(const draw::tblitsource& s, const std::uint8_t* row, int x, std::uint8_t* out, int dbpp) {
  switch (s.bitcount) {
    case 32:
      // A 3-byte destination simply drops the fourth source byte; a 4-byte one receives it
      // unchanged.
      std::memcpy(out, row + 4 * x, std::size_t(dbpp));
      return;
    case 24:
      out[0] = row[3 * x];
      out[1] = row[3 * x + 1];
      out[2] = row[3 * x + 2];
      if (dbpp == 4) out[3] = 0;
      return;
    default: {
      const int index = draw::dibindex(row, x, s.bitcount);
      static constexpr std::uint8_t black[4] = {0, 0, 0, 0};
      // Indices past the table give black instead of reading beyond it.
      std::memcpy(out, index < s.tablesize ? s.table[index] : black, std::size_t(dbpp));
    }
  }
}
}  // namespace

tcanvas::tcanvas() { updateclip(); }

tcanvas::tcanvas(const tpixelview& view) : view_(view) { updateclip(); }

tcanvas::~tcanvas() = default;

void tcanvas::setView(const tpixelview& view) {
  view_ = view;
  updateclip();
}

void tcanvas::setOrigin(tpoint p) {
  origin_ = p;
  // The clip is kept in logical coordinates and moves with the origin, so its device form has to
  // be worked out again.
  updateclip();
}

trect tcanvas::ClipRect() const {
  // A clip that was set is returned as given, even where it reaches past the view.
  if (hasclip_) return clip_;
  if (!view_.valid()) return {};
  // Without a clip the answer is the whole view in logical terms: a 100 by 50 view with origin
  // (10, 5) gives (-10, -5, 90, 45).
  return {-origin_.x, -origin_.y, view_.width - origin_.x, view_.height - origin_.y};
}

void tcanvas::setClipRect(const trect& r) {
  clip_ = r;
  hasclip_ = true;
  updateclip();
}

void tcanvas::ResetClipRect() {
  hasclip_ = false;
  clip_ = {};
  updateclip();
}

void tcanvas::updateclip() {
  if (!view_.valid()) {
    // An empty device clip makes the drawing helpers drop everything, so no pixel is addressed
    // through a null view.
    deviceclip_ = {};
    return;
  }
  trect bounds{0, 0, view_.width, view_.height};
  if (hasclip_) {
    const trect c{clip_.left + origin_.x, clip_.top + origin_.y, clip_.right + origin_.x,
                  clip_.bottom + origin_.y};
    // Intersecting with the view is what keeps a clip larger than the picture from allowing writes
    // outside its rows.
    bounds = intersectrect(bounds, c);
  }
  deviceclip_ = bounds;
}

void tcanvas::plot(int x, int y, const std::uint8_t* px) {
  if (!deviceclip_.contains(x, y)) return;
  const int bpp = view_.bitcount / 8;
  std::memcpy(view_.row(y) + std::ptrdiff_t(x) * bpp, px, std::size_t(bpp));
}

// Takes device coordinates and clips them itself, so callers may pass empty or far-off rectangles.
void tcanvas::fillrectdevice(trect r, tcolor c) {
  r = intersectrect(r, deviceclip_);
  if (r.empty()) return;
  const int bpp = view_.bitcount / 8;
  std::uint8_t px[4];
  colorbytes(c, px);
  std::uint8_t* first = view_.row(r.top) + std::ptrdiff_t(r.left) * bpp;
  // Only the top row is built from the colour; the rows below are copies of it.
  fillpixels(first, r.width(), bpp, px);
  const std::size_t n = std::size_t(r.width()) * std::size_t(bpp);
  for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(view_.row(y) + std::ptrdiff_t(r.left) * bpp, first, n);
}

// Exact midpoint lines without error accumulation, so a clipped line walks
// only its visible part and still hits the pixels the whole line would.
void tcanvas::drawline(int x0, int y0, int x1, int y1) {
  if (!view_.valid() || pen_.Style() == psClear) return;
  const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const long long n = std::max(adx, ady);
  // The end point is not drawn, so a line whose two ends coincide draws nothing.
  if (n == 0) return;
  const int w = pen_.Width();
  if (w == 1 && ady == 0) {
    // Going left, the rectangle shifts by one to keep the start and leave out the end: from x = 9
    // to 5 it covers 6 to 9.
    fillrectdevice(sx > 0 ? trect{x0, y0, x1, y0 + 1} : trect{x1 + 1, y0, x0 + 1, y0 + 1}, pen_.Color());
    return;
  }
  if (w == 1 && adx == 0) {
    fillrectdevice(sy > 0 ? trect{x0, y0, x0 + 1, y1} : trect{x0, y1 + 1, x0 + 1, y0 + 1}, pen_.Color());
    return;
  }
  std::uint8_t px[4];
  colorbytes(pen_.Color(), px);
  const trect& c = deviceclip_;
  // Steps whose major coordinate lies within the clip (widened by the nib).
  long long first = 0, last = n - 1;
  const bool xmajor = adx >= ady;
  {
    const long long m0 = xmajor ? x0 : y0;
    const int s = xmajor ? sx : sy;
    // This only has to be wide enough, since plot and fillrectdevice clip exactly. A slanted
    // one-pixel line from x = 0 to 1000000 with a clip of 0 to 100 is cut to steps 0 to 101.
    const long long lo = (xmajor ? c.left : c.top) - w, hi = (xmajor ? c.right : c.bottom) + w;
    long long a = (lo - m0) * s, b = (hi - m0) * s;
    // A line running towards smaller coordinates meets the far side of the clip first, which swaps
    // the two step limits.
    if (a > b) std::swap(a, b);
    first = std::max(first, a);
    last = std::min(last, b);
  }
  // An even width puts the extra pixel to the right and below: width 4 covers offsets -1 to 2,
  // width 3 covers -1 to 1.
  const int half = (w - 1) / 2;
  for (long long i = first; i <= last; ++i) {
    int x, y;
    // 128-bit products: lines between far-off points must not overflow.
    using wide = __int128;
    // Each position is computed from the step number alone, with the minor offset rounded to the
    // nearest pixel. For a run of 5 and a rise of 2, steps 0 to 4 give offsets 0, 0, 1, 1, 2.
    if (xmajor) {
      x = int(x0 + sx * i);
      y = int(y0 + sy * (long long)((2 * wide(i) * ady + adx) / (2 * wide(adx))));
    } else {
      y = int(y0 + sy * i);
      x = int(x0 + sx * (long long)((2 * wide(i) * adx + ady) / (2 * wide(ady))));
    }
    if (w == 1)
      plot(x, y, px);
    else
      fillrectdevice({x - half, y - half, x - half + w, y - half + w}, pen_.Color());
  }
}

void tcanvas::MoveTo(int x, int y) { penpos_ = {x, y}; }

void tcanvas::LineTo(int x, int y) {
  // The pen position is stored in logical coordinates, so a change of origin after MoveTo shifts
  // the start of the line as well.
  drawline(penpos_.x + origin_.x, penpos_.y + origin_.y, x + origin_.x, y + origin_.y);
  penpos_ = {x, y};
}

void tcanvas::Polyline(const tpoint* points, int count) {
  // Each segment leaves out its end, which the next one draws as its start. The last point of the
  // whole line therefore stays undrawn.
  for (int i = 0; i + 1 < count; ++i)
    drawline(points[i].x + origin_.x, points[i].y + origin_.y, points[i + 1].x + origin_.x,
             points[i + 1].y + origin_.y);
}

void tcanvas::Polygon(const tpoint* points, int count) {
  if (!view_.valid() || count < 2) return;
  // Filling takes three points; with two, only the outline code below has an effect.
  if (brush_.Style() == bsSolid && count >= 3) {
    int miny = points[0].y, maxy = points[0].y;
    for (int i = 1; i < count; ++i) {
      miny = std::min(miny, points[i].y);
      maxy = std::max(maxy, points[i].y);
    }
    // The limits are clipped in device coordinates, then turned back into logical ones because the
    // points are logical.
    miny = std::max(miny + origin_.y, deviceclip_.top) - origin_.y;
    maxy = std::min(maxy + origin_.y, deviceclip_.bottom) - origin_.y;
    const int bpp = view_.bitcount / 8;
    std::uint8_t px[4];
    colorbytes(brush_.Color(), px);
    for (int y = miny; y < maxy; ++y) {
      const double yc = y + 0.5;
      crossings.clear();
      for (int i = 0; i < count; ++i) {
        // The modulo joins the last point to the first, so callers need not repeat the first one.
        const tpoint a = points[i], b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        const bool down = a.y < b.y;
        const double ylo = down ? a.y : b.y, yhi = down ? b.y : a.y;
        // Rows are sampled at their centres, half way between the integer corners, so a scan never
        // passes exactly through a corner. The closed outline thus gives an even number of
        // crossings.
        if (yc < ylo || yc >= yhi) continue;
        crossings.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      std::uint8_t* row = view_.row(y + origin_.y);
      // Sorted crossings are filled in pairs, the even-odd rule: an area enclosed twice, such as
      // the middle of a five-pointed star, stays open.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // Pixel x is inside when its centre x + 0.5 lies in [xa, xb).
        long long xa = (long long)std::ceil(crossings[k] - 0.5) + origin_.x;
        // Crossings at 2.5 and 6.0 give the range 2 to 6 with the end excluded, so pixels 2 to 5
        // are filled.
        long long xb = (long long)std::ceil(crossings[k + 1] - 0.5) + origin_.x;
        xa = std::max<long long>(xa, deviceclip_.left);
        xb = std::min<long long>(xb, deviceclip_.right);
        if (xb > xa) fillpixels(row + xa * bpp, int(xb - xa), bpp, px);
      }
    }
  }
  // The outline comes after the fill so that it covers the edge pixels.
  if (pen_.Style() != psClear) {
    for (int i = 0; i < count; ++i) {
      const tpoint a = points[i], b = points[(i + 1) % count];
      drawline(a.x + origin_.x, a.y + origin_.y, b.x + origin_.x, b.y + origin_.y);
    }
  }
}

void tcanvas::Rectangle(int left, int top, int right, int bottom) {
  if (!view_.valid()) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left += origin_.x;
  right += origin_.x;
  top += origin_.y;
  bottom += origin_.y;
  if (pen_.Style() == psClear) {
    // Without a pen the filled area is one column and one row smaller than the outlined rectangle.
    if (brush_.Style() == bsSolid) fillrectdevice({left, top, right - 1, bottom - 1}, brush_.Color());
    return;
  }
  // Wider pens stay inside the rectangle.
  const int w = std::min({pen_.Width(), (right - left + 1) / 2, (bottom - top + 1) / 2});
  // The interior starts inside the frame. A pen of 10 on a 5 by 5 rectangle is cut to 3, where the
  // bands meet and the interior is empty.
  if (brush_.Style() == bsSolid) fillrectdevice({left + w, top + w, right - w, bottom - w}, brush_.Color());
  // A rectangle without width or height gets a frame width of 0 and ends here.
  if (w <= 0) return;
  const tcolor c = pen_.Color();
  fillrectdevice({left, top, right, top + w}, c);
  fillrectdevice({left, bottom - w, right, bottom}, c);
  // The side bands leave out the rows already painted by the top and bottom bands.
  fillrectdevice({left, top + w, left + w, bottom - w}, c);
  fillrectdevice({right - w, top + w, right, bottom - w}, c);
}

void tcanvas::FillRect(const trect& r) {
  if (!view_.valid() || brush_.Style() == bsClear) return;
  fillrectdevice({r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y},
                 brush_.Color());
}

void tcanvas::FrameRect(const trect& r) {
  if (!view_.valid() || r.empty()) return;
  const trect d{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y};
  // The frame takes the brush colour whatever the brush style, and the pen plays no part.
  const tcolor c = brush_.Color();
  fillrectdevice({d.left, d.top, d.right, d.top + 1}, c);
  fillrectdevice({d.left, d.bottom - 1, d.right, d.bottom}, c);
  fillrectdevice({d.left, d.top + 1, d.left + 1, d.bottom - 1}, c);
  fillrectdevice({d.right - 1, d.top + 1, d.right, d.bottom - 1}, c);
}

tsize tcanvas::TextExtent(std::string_view text) const {
  const tfontstrike& s = font_.strike();
  int cx = 0;
  // nextcodepoint moves i past the bytes it reads, so the loop has no increment of its own. Empty
  // text has width 0 but still the full font height.
  for (std::size_t i = 0; i < text.size();) cx += s.glyph(draw::nextcodepoint(text, i)).advance;
  return {cx, s.height};
}

// Finds the area that differs between two texts drawn at the same place, as long as the characters
// stay in step. Changing "12.5" to "12.7" with digits of equal advance gives just the box of the
// last digit. Identical texts give an empty rectangle; nullopt means later characters may have
// moved, so the area is not known. No origin is added, so the result is in the coordinates of x
// and y.
std::optional<trect> tcanvas::TextChange(int x, int y, std::string_view before, std::string_view after) const {
  const tfontstrike& s = font_.strike();
  const int baseline = y + s.ascent;
  trect changed{};
  auto ink = [&](const draw::tglyph& g, int pen) {
    // Characters without ink, such as spaces, add nothing to the area.
    if (g.width <= 0 || g.height <= 0) return;
    const trect r{pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.height};
    changed = changed.empty() ? r : unionrect(changed, r);
  };
  int pen = x;
  std::size_t i = 0, j = 0;
  while (i < before.size() && j < after.size()) {
    const char32_t a = draw::nextcodepoint(before, i), b = draw::nextcodepoint(after, j);
    if (a == b) {
      pen += s.glyph(a).advance;
      continue;
    }
    // One glyph at a time: asking for the second may drop the first.
    const int advance = s.glyph(a).advance;
    // The old glyph's ink counts as well as the new one's, because its pixels have to be erased.
    ink(s.glyph(a), pen);
    const draw::tglyph& gb = s.glyph(b);
    // A different advance would shift everything that follows, so no small area can describe the
    // change.
    if (gb.advance != advance) return std::nullopt;
    ink(gb, pen);
    pen += advance;
  }
  // One text has characters left over, so the lengths differ.
  if (i < before.size() || j < after.size()) return std::nullopt;
  return changed;
}

ttextmetric tcanvas::GetTextMetrics() const {
  const tfontstrike& s = font_.strike();
  ttextmetric m;
  m.tmHeight = s.height;
  m.tmAscent = s.ascent;
  m.tmDescent = s.descent;
  // A cell smaller than the em size would give a negative value, so it is held at 0.
  m.tmInternalLeading = std::max(0, s.height - s.emsize);
  m.tmAveCharWidth = s.avecharwidth;
  m.tmMaxCharWidth = s.maxcharwidth;
  return m;
}

// (x, y) in device coordinates; clipped to deviceclip_.
int tcanvas::drawtext(int x, int y, std::string_view text, bool opaque) {
  const tfontstrike& s = font_.strike();
  // The background must be painted before the glyphs, as their edges are blended with what lies
  // beneath.
  if (opaque) {
    const tsize ext = TextExtent(text);
    fillrectdevice({x, y, x + ext.cx, y + ext.cy}, brush_.Color());
  }
  const trect& c = deviceclip_;
  // Nothing is visible, but the caller still needs the width to move the pen.
  if (c.empty()) return TextExtent(text).cx;
  const int bpp = view_.bitcount / 8;
  const tcolor color = font_.Color();
  const int cr = getrvalue(color), cg = getgvalue(color), cb = getbvalue(color);
  // Laid out like a pixel read with memcpy, so fully covered pixels can be stored without
  // blending.
  const std::uint32_t packed = std::uint32_t(cb) | std::uint32_t(cg) << 8 | std::uint32_t(cr) << 16;
  const std::uint64_t spreadcolor = spread(packed);
  const int baseline = y + s.ascent;
  int penx = x;
  for (std::size_t i = 0; i < text.size();) {
    const draw::tglyph& g = s.glyph(draw::nextcodepoint(text, i));
    const int gx = penx + g.left, gy = baseline - g.top;
    // The pen advances before clipping, so glyphs outside the clip still push the following ones
    // along.
    penx += g.advance;
    const int x0 = std::max(gx, c.left), x1 = std::min(gx + g.width, c.right);
    const int y0 = std::max(gy, c.top), y1 = std::min(gy + g.height, c.bottom);
    for (int py = y0; py < y1; ++py) {
      // Coverage holds one byte per pixel, 0 for none and 255 for full, and its rows are counted
      // from the glyph's own top even when the clip cuts that off.
      const std::uint8_t* cov = g.coverage() + std::size_t(py - gy) * std::size_t(g.width);
      if (bpp == 4) {
        // The usual case, every frame's value text: only the row's ink, whole pixels at a time.
        const int from = std::max(x0, gx + g.inkfrom(py - gy));
        const int to = std::min(x1, gx + g.inkto(py - gy));
        std::uint8_t* d = view_.row(py) + std::ptrdiff_t(from) * 4;
        for (int px = from; px < to; ++px, d += 4) {
          const int a = cov[px - gx];
          if (a == 0) continue;
          std::uint32_t p;
          // Copied through memcpy because the rows are plain bytes and nothing here promises their
          // alignment.
          std::memcpy(&p, d, 4);
          p = a == 255 ? packed : blendpixel(p, spreadcolor, a);
          std::memcpy(d, &p, 4);
        }
        continue;
      }
      std::uint8_t* d = view_.row(py) + std::ptrdiff_t(x0) * bpp;
      for (int px = x0; px < x1; ++px, d += bpp) {
        const int a = cov[px - gx];
        if (a == 0) continue;
        if (a == 255) {
          d[0] = std::uint8_t(cb);
          d[1] = std::uint8_t(cg);
          d[2] = std::uint8_t(cr);
        } else {
          d[0] = blend(d[0], cb, a);
          d[1] = blend(d[1], cg, a);
          d[2] = blend(d[2], cr, a);
        }
      }
    }
  }
  // The lines run from the start to the final pen position, so they also pass beneath spaces.
  if (font_.Style() & fsUnderline) {
    const int top = baseline + s.underlinepos;
    fillrectdevice({x, top, penx, top + s.underlinethickness}, color);
  }
  if (font_.Style() & fsStrikeOut) {
    const int top = baseline - s.strikeoutpos;
    fillrectdevice({x, top, penx, top + s.underlinethickness}, color);
  }
  return penx - x;
}

void tcanvas::TextOut(int x, int y, std::string_view text) {
  // The pen ends where the text does; drawing walks the glyphs once and knows that already.
  const int width = view_.valid() ? drawtext(x + origin_.x, y + origin_.y, text, brush_.Style() == bsSolid)
                                  : TextWidth(text);
  // The pen is kept in logical coordinates, and y stays at the top of the text rather than the
  // baseline.
  penpos_ = {x + width, y};
}

void tcanvas::TextRect(const trect& r, int x, int y, std::string_view text) {
  if (!view_.valid()) return;
  const trect saved = deviceclip_;
  // The narrower clip replaces the normal one only for this call and has to be restored, or later
  // drawing would stay confined to the rectangle.
  deviceclip_ = intersectrect(deviceclip_, {r.left + origin_.x, r.top + origin_.y, r.right + origin_.x,
                                            r.bottom + origin_.y});
  if (brush_.Style() == bsSolid) fillrectdevice(deviceclip_, brush_.Color());
  // The background of the whole rectangle is already filled, so the text is drawn without its own.
  // The pen position is left alone.
  drawtext(x + origin_.x, y + origin_.y, text, false);
  deviceclip_ = saved;
}

tcolor tcanvas::Pixels(int x, int y) const {
  x += origin_.x;
  y += origin_.y;
  // A point outside the clip has no readable colour, even where the view holds a pixel for it.
  if (!view_.valid() || !deviceclip_.contains(x, y)) return CLR_INVALID;
  const std::uint8_t* p = view_.row(y) + std::ptrdiff_t(x) * (view_.bitcount / 8);
  return rgb(p[2], p[1], p[0]);
}

void tcanvas::setPixels(int x, int y, tcolor c) {
  if (!view_.valid()) return;
  std::uint8_t px[4];
  colorbytes(c, px);
  plot(x + origin_.x, y + origin_.y, px);
}

bool tcanvas::blit(int x, int y, int w, int h, const draw::tblitsource& srcin, int sx, int sy, int sw, int sh,
                   std::uint32_t rop) {
  // The destination is logical, while the source position is in pixels of the source with row 0 at
  // the top. The result is false for an unusable view or a missing source that is needed; a copy
  // that is wholly clipped away still counts as success.
  if (!view_.valid()) return false;
  const std::uint8_t r3 = draw::rop3of(rop);
  // Operations that use only the brush or the destination may come with an invalid source.
  const bool usesrc = draw::ropusessource(r3);
  if (usesrc && !srcin.valid()) return false;
  x += origin_.x;
  y += origin_.y;
  bool mirrorx = false, mirrory = false;
  // A negative extent is turned into a positive one that covers the same pixels and remembers the
  // mirroring: x = 10, w = -4 becomes 6 to 10. Negative extents on both sides cancel out.
  if (w < 0) { x += w; w = -w; mirrorx = !mirrorx; }
  if (h < 0) { y += h; h = -h; mirrory = !mirrory; }
  if (sw < 0) { sx += sw; sw = -sw; mirrorx = !mirrorx; }
  if (sh < 0) { sy += sh; sh = -sh; mirrory = !mirrory; }
  // Besides having nothing to draw, a zero width or height would become a divisor in the stretch
  // below.
  if (w == 0 || h == 0 || (usesrc && (sw == 0 || sh == 0))) return true;
  const trect dest = intersectrect({x, y, x + w, y + h}, deviceclip_);
  if (dest.empty()) return true;

  const int bpp = view_.bitcount / 8;
  const std::uint8_t* pattern = nullptr;
  if (draw::ropusespattern(r3)) {
    std::uint8_t px[4];
    colorbytes(brush_.Color(), px);
    std::uint8_t* p = grow(patternrow, std::size_t(dest.width()) * 4);
    // The pattern row starts at dest.left, so code that begins further right has to skip the same
    // number of pixels in it.
    fillpixels(p, dest.width(), bpp, px);
    pattern = p;
  }
  if (!usesrc) {
    for (int yy = dest.top; yy < dest.bottom; ++yy)
      draw::roprow(view_.row(yy) + std::ptrdiff_t(dest.left) * bpp, nullptr, pattern,
                   std::size_t(dest.width()) * bpp, r3);
    return true;
  }

  // Reading and writing the same rows: work from a copy of the source.
  draw::tblitsource src = srcin;
  if (src.bits && view_.bits && src.bits == view_.bits) {
    const std::size_t rowbytes = std::size_t(src.stride);
    std::uint8_t* copy = grow(sourcecopy, rowbytes * std::size_t(src.height));
    // Rows are copied in top-down order, whatever the source order was, which is why bottomup is
    // cleared afterwards.
    for (int yy = 0; yy < src.height; ++yy) std::memcpy(copy + rowbytes * yy, src.row(yy), rowbytes);
    src.bits = copy;
    src.bottomup = false;
  }

  const bool plain = !mirrorx && !mirrory && w == sw && h == sh;
  if (plain) {
    // Destination pixels whose source lies outside the source stay as they are.
    const trect s{dest.left - x + sx, dest.top - y + sy, dest.right - x + sx, dest.bottom - y + sy};
    // Trimming to the source is done in source coordinates, and the destination corner is then
    // derived from the result.
    const trect sv = intersectrect(s, {0, 0, src.width, src.height});
    if (sv.empty()) return true;
    // With x = 0 and sx = -3, the first three columns have no source; sv.left is 0, so drawing
    // starts at dl = 3.
    const int dl = sv.left - sx + x, dt = sv.top - sy + y;
    const int n = sv.width();
    const std::size_t nbytes = std::size_t(n) * bpp;
    const std::uint8_t* pat = pattern ? pattern + std::ptrdiff_t(dl - dest.left) * bpp : nullptr;
    const bool same = src.bitcount == view_.bitcount;
    const bool direct = src.bitcount >= 24;
    for (int row = 0; row < sv.height(); ++row) {
      const std::uint8_t* srow = src.row(sv.top + row);
      std::uint8_t* drow = view_.row(dt + row) + std::ptrdiff_t(dl) * bpp;
      // Equal depths need no conversion, so the operation reads the source row where it lies.
      if (same) {
        draw::roprow(drow, srow + std::ptrdiff_t(sv.left) * bpp, pat, nbytes, r3);
      } else if (direct && r3 == 0xCC) {
        // A plain copy does not look at the destination, so the converted pixels can go straight
        // into it.
        convertrow(drow, bpp, srow + std::ptrdiff_t(sv.left) * (src.bitcount / 8), src.bitcount / 8, n);
      } else if (direct) {
        // Other operations combine source and destination, so the converted row is first built
        // aside.
        std::uint8_t* tmp = grow(scratchrow, nbytes + 4);
        convertrow(tmp, bpp, srow + std::ptrdiff_t(sv.left) * (src.bitcount / 8), src.bitcount / 8, n);
        draw::roprow(drow, tmp, pat, nbytes, r3);
      } else {
        std::uint8_t* tmp = grow(scratchrow, nbytes + 4);
        // Palette-based pixels are looked up one at a time in the ready-made table.
        for (int i = 0; i < n; ++i) fetch(src, srow, sv.left + i, tmp + std::ptrdiff_t(i) * bpp, bpp);
        draw::roprow(drow, tmp, pat, nbytes, r3);
      }
    }
    return true;
  }

  // Stretch by nearest pixel: destination column i of the full rectangle
  // takes source column floor((i + 0.5) * sw / w).
  if (columnmap.size() < std::size_t(dest.width())) columnmap.resize(std::size_t(dest.width()));
  // c0 and c1 bound the columns that have a source. Source columns run steadily in one direction,
  // so the usable ones are adjacent and the loop below meets no -1 entry.
  int c0 = -1, c1 = -1;
  for (int dxp = dest.left; dxp < dest.right; ++dxp) {
    const long long i = dxp - x;
    // Sampling at pixel centres doubles 4 columns to 8 as 0, 0, 1, 1, 2, 2, 3, 3, and shrinks 9 to
    // 3 by taking columns 1, 4 and 7.
    long long off = (2 * i + 1) * sw / (2LL * w);
    // Mirroring counts from the far end: in 4 columns, offset 0 becomes 3.
    if (mirrorx) off = sw - 1 - off;
    const long long col = sx + off;
    const bool ok = col >= 0 && col < src.width;
    columnmap[std::size_t(dxp - dest.left)] = ok ? int(col) : -1;
    if (ok) {
      if (c0 < 0) c0 = dxp - dest.left;
      c1 = dxp - dest.left + 1;
    }
  }
  if (c0 < 0) return true;
  const std::size_t nbytes = std::size_t(c1 - c0) * bpp;
  std::uint8_t* tmp = grow(scratchrow, nbytes + 4);
  for (int dyp = dest.top; dyp < dest.bottom; ++dyp) {
    const long long j = dyp - y;
    long long off = (2 * j + 1) * sh / (2LL * h);
    if (mirrory) off = sh - 1 - off;
    const long long srow = sy + off;
    // Destination rows without a source row keep their pixels, as in the unstretched copy.
    if (srow < 0 || srow >= src.height) continue;
    const std::uint8_t* sr = src.row(int(srow));
    for (int i = c0; i < c1; ++i) fetch(src, sr, columnmap[std::size_t(i)], tmp + std::ptrdiff_t(i - c0) * bpp, bpp);
    draw::roprow(view_.row(dyp) + std::ptrdiff_t(dest.left + c0) * bpp, tmp,
                 pattern ? pattern + std::ptrdiff_t(c0) * bpp : nullptr, nbytes, r3);
  }
  return true;
}

bool tcanvas::BitBlt(int x, int y, int width, int height, const tcanvas& source, int sx, int sy,
                     std::uint32_t rop) {
  // The source canvas contributes its origin, but its clip does not limit what is read.
  return blit(x, y, width, height, draw::tblitsource::of(source.view_), sx + source.origin_.x, sy + source.origin_.y,
              width, height, rop);
}

bool tcanvas::BitBlt(int x, int y, int width, int height, const tpixelview& source, int sx, int sy,
                     std::uint32_t rop) {
  // A bare view has no origin, so sx and sy are pixel positions in it.
  return blit(x, y, width, height, draw::tblitsource::of(source), sx, sy, width, height, rop);
}

bool tcanvas::StretchBlt(int x, int y, int width, int height, const tcanvas& source, int sx, int sy,
                         int swidth, int sheight, std::uint32_t rop) {
  return blit(x, y, width, height, draw::tblitsource::of(source.view_), sx + source.origin_.x, sy + source.origin_.y,
              swidth, sheight, rop);
}

bool tcanvas::StretchBlt(int x, int y, int width, int height, const tpixelview& source, int sx, int sy,
                         int swidth, int sheight, std::uint32_t rop) {
  return blit(x, y, width, height, draw::tblitsource::of(source), sx, sy, swidth, sheight, rop);
}

// Copies like a plain BitBlt but writes only what differs and returns the box around it in logical
// coordinates, so a caller can limit what it refreshes. An empty result means that nothing visible
// changed.
trect tcanvas::CopyChanged(int x, int y, int width, int height, const tcanvas& source, int sx, int sy) {
  if (width <= 0 || height <= 0 || !view_.valid()) return {};
  const int dx = x + origin_.x, dy = y + origin_.y;
  const trect d = intersectrect({dx, dy, dx + width, dy + height}, deviceclip_);
  if (d.empty()) return {};
  // The clip may have cut off the left or top of the destination, so the source position moves by
  // the same amount.
  const int srcx = sx + source.origin_.x + (d.left - dx), srcy = sy + source.origin_.y + (d.top - dy);
  if (!source.view_.valid() || view_.bitcount != 32 || source.view_.bitcount != 32 || srcx < 0 || srcy < 0 ||
      srcx + d.width() > source.view_.width || srcy + d.height() > source.view_.height) {
    // When the rows cannot be compared directly, everything is copied and the whole clipped
    // destination is reported as changed.
    BitBlt(x, y, width, height, source, sx, sy, SRCCOPY);
    return {d.left - origin_.x, d.top - origin_.y, d.right - origin_.x, d.bottom - origin_.y};
  }
  // Starts inside out, so that the first differing row sets all the edges and an untouched
  // rectangle can be recognised at the end.
  trect changed{d.right, d.bottom, d.left, d.top};
  const std::size_t bytes = std::size_t(d.width()) * 4;
  for (int row = 0; row < d.height(); ++row) {
    std::uint8_t* to = view_.row(d.top + row) + std::ptrdiff_t(d.left) * 4;
    const std::uint8_t* from = source.view_.row(srcy + row) + std::ptrdiff_t(srcx) * 4;
    if (std::memcmp(to, from, bytes) == 0) continue;
    // The two scans need no bounds because the row is known to differ somewhere. If pixels 2 and 5
    // of 8 differ, l becomes 2 and r becomes 6, and four pixels are copied.
    int l = 0, r = d.width();
    while (std::memcmp(to + l * 4, from + l * 4, 4) == 0) ++l;
    while (std::memcmp(to + (r - 1) * 4, from + (r - 1) * 4, 4) == 0) --r;
    std::memcpy(to + l * 4, from + l * 4, std::size_t(r - l) * 4);
    changed.left = std::min(changed.left, d.left + l);
    changed.right = std::max(changed.right, d.left + r);
    changed.top = std::min(changed.top, d.top + row);
    // Rows are visited downwards, so the latest differing one gives the bottom edge.
    changed.bottom = d.top + row + 1;
  }
  if (changed.right <= changed.left) return {};
  return {changed.left - origin_.x, changed.top - origin_.y, changed.right - origin_.x, changed.bottom - origin_.y};
}

void tcanvas::CopyRect(const trect& dest, const tcanvas& source, const trect& srcrect) {
  // Rectangles of different sizes stretch the picture, and the canvas's copy mode sets the raster
  // operation.
  StretchBlt(dest.left, dest.top, dest.width(), dest.height(), source, srcrect.left, srcrect.top,
             srcrect.width(), srcrect.height(), copymode_);
}

int tcanvas::StretchDIBits(int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                           const void* bits, const tbitmapinfoheader& header, const trgbquad* colors,
                           unsigned usage, std::uint32_t rop) {
  // Returns 0 for a description it cannot draw. All these checks come before the header's values
  // are used for sizes or addresses.
  if (!bits || usage != DIB_RGB_COLORS || header.biSize < 40 || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biPlanes != 1)
    return 0;
  const int bc = header.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) return 0;
  if (header.biCompression == BI_BITFIELDS) {
    if (bc != 32 || !colors) return 0;
    std::uint32_t masks[3];
    // With BI_BITFIELDS the colour pointer leads to three channel masks. Only the layout that
    // matches ordinary 32-bit rows is accepted, so no channels have to be moved later.
    std::memcpy(masks, colors, sizeof masks);
    if (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF) return 0;
  } else if (header.biCompression != BI_RGB) {
    return 0;
  }
  // These limits keep the row length within an int: 2^24 pixels of 4 bytes are 2^26 bytes.
  // INT32_MIN is tested before std::abs, which cannot represent its result.
  if (header.biWidth > (1 << 24) || header.biHeight == INT32_MIN || std::abs(header.biHeight) > (1 << 24)) return 0;
  draw::tblitsource src;
  src.bits = static_cast<const std::uint8_t*>(bits);
  src.width = header.biWidth;
  src.height = std::abs(header.biHeight);
  src.bottomup = header.biHeight > 0;
  src.bitcount = bc;
  src.stride = int(dibstride(src.width, bc));
  std::uint8_t table[256][4] = {};
  if (bc <= 8) {
    if (!colors) return 0;
    src.tablesize = DIBColorCount(header);
    // The colours are put into destination byte order once, so that drawing a pixel is a single
    // table lookup.
    for (int i = 0; i < src.tablesize; ++i) {
      table[i][0] = colors[i].rgbBlue;
      table[i][1] = colors[i].rgbGreen;
      table[i][2] = colors[i].rgbRed;
    }
    src.table = table;
  }
  // A bottom-up DIB counts the source rectangle from its bottom row.
  const int sytop = src.bottomup ? src.height - sy - sheight : sy;
  // In a bottom-up DIB of 100 rows, sy = 10 and sheight = 20 give sytop = 70, the rows 70 to 89
  // from the top. The result is the number of source rows asked for, even if clipping hid some.
  if (!blit(x, y, width, height, src, sx, sytop, swidth, sheight, rop)) return 0;
  return std::abs(sheight);
}

int tcanvas::SetStretchBltMode(int mode) {
  const int old = stretchmode_;
  // A mode outside the range is ignored, and the old mode is returned either way. The mode is only
  // stored here; blit samples the nearest pixel without consulting it.
  if (mode >= BLACKONWHITE && mode <= HALFTONE) stretchmode_ = mode;
  return old;
}

void tcanvas::Draw(int x, int y, tgraphic& graphic) {
  if (graphic.Empty()) return;
  // The graphic is drawn at its natural size, in logical coordinates; the origin is added later by
  // the calls it makes on this canvas.
  graphic.Draw(*this, {x, y, x + graphic.Width(), y + graphic.Height()});
}

void tcanvas::StretchDraw(const trect& r, tgraphic& graphic) {
  if (!graphic.Empty()) graphic.Draw(*this, r);
}
