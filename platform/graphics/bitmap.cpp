/*
 * Keeps a picture as 32-bit pixels in memory and converts it to and from DIB rows of other depths,
 * files and clipboard blocks. Loading runs through takedib, which sizes the picture and writes the
 * rows with SetDIBits; saving runs through exchangedib, which reads them with GetDIBits. The view
 * and the canvas point into the pixel vector, so code that replaces the vector must refresh both
 * before anything draws. Sizing and SetDIBits do not announce a change themselves: the setters,
 * Assign and the load functions call Changed once their work is complete.
 */
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <unordered_map>

#include "platform/graphics/clipboard.h"
#include "platform/graphics/dibrow.h"

namespace {

// Pictures beyond this many pixels are refused rather than attempted.
constexpr long long maxpixels = 1LL << 28;

bool validbitcount(int bc) { return bc == 1 || bc == 4 || bc == 8 || bc == 24 || bc == 32; }

// Width, height and bit count describe a DIB we can hold.
bool usableheader(const tbitmapinfoheader& h) {
  // INT32_MIN is refused because its absolute value does not fit an int, and the callers take
  // std::abs of the height.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || !validbitcount(h.biBitCount)) return false;
  if (h.biCompression != BI_RGB) return false;
  // The product is formed in 64 bits: 70000 by 70000 is 4.9 billion, more than an int holds.
  return (long long)h.biWidth * std::llabs(h.biHeight) <= maxpixels;
}

}  // namespace

tbitmap::tbitmap() = default;
tbitmap::~tbitmap() = default;

// Leaves Changed to the callers, so that Assign and takedib can resize twice and still report
// once. The size check throws before any member is touched, which keeps the old picture intact.
void tbitmap::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if ((long long)width * height > maxpixels) throw EOutOfResources("Bitmap too large");
  // One zero side frees the pixels, yet the other side is still stored below. Setting a width of
  // 10 on an empty bitmap and then a height of 5 therefore gives 10 by 5.
  if (width == 0 || height == 0) {
    pixels_.clear();
    pixels_.shrink_to_fit();
  } else {
    std::vector<std::uint8_t> fresh(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < fresh.size(); i += 4) {
      fresh[i] = fresh[i + 1] = fresh[i + 2] = 0xFF;
      fresh[i + 3] = 0;
    }
    // The overlap is measured with the old width_ and height_, so these may only be updated after
    // the copy. Going from 4 by 3 to 2 by 5 keeps a block of 2 by 3 and leaves two white rows.
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
      std::memcpy(fresh.data() + std::size_t(y) * std::size_t(width) * 4,
                  pixels_.data() + std::size_t(y) * std::size_t(width_) * 4, std::size_t(w) * 4);
    pixels_ = std::move(fresh);
  }
  width_ = width;
  height_ = height;
  // The old view points into the buffer just released. It is cleared first so that an empty bitmap
  // ends with null bits.
  view_ = {};
  if (!pixels_.empty()) {
    view_.bits = pixels_.data();
    view_.width = width;
    view_.height = height;
    view_.bitcount = 32;
    view_.stride = width * 4;
    view_.bottomup = false;
  }
  // The canvas holds its own view and must be given the new one even when the bitmap became empty.
  canvas_.setView(view_);
}

void tbitmap::SetWidth(int value) {
  value = std::max(value, 0);
  if (value == width_) return;
  resize(value, height_);
  Changed();
}

void tbitmap::SetHeight(int value) {
  value = std::max(value, 0);
  if (value == height_) return;
  resize(width_, value);
  Changed();
}

void tbitmap::setSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  resize(width, height);
  Changed();
}

void tbitmap::setPixelFormat(tpixelformat format) {
  if (format == format_) return;
  format_ = format;
  Changed();
}

// The stored pixels are not remapped; the new palette takes effect when rows are next read out at
// 8 bits or less.
void tbitmap::setPalette(hpalette palette) {
  if (palette == palette_) return;
  palette_ = std::move(palette);
  Changed();
}

int tbitmap::exchangebits() const {
  switch (format_) {
    case tpixelformat::pf1bit: return 1;
    case tpixelformat::pf4bit: return 4;
    case tpixelformat::pf8bit: return 8;
    case tpixelformat::pf24bit: return 24;
    default: return 32;
  }
}

hpalette tbitmap::ExchangePalette(int bitcount) const {
  // Deeper formats have no palette, so a caller must check the bit count before using the result,
  // as GetDIBits does.
  if (bitcount > 8) return nullptr;
  return palette_ ? palette_ : DefaultPalette(bitcount);
}

tbitmapobject tbitmap::GetObject() const {
  tbitmapobject o;
  o.bmWidth = width_;
  o.bmHeight = height_;
  o.bmBitsPixel = exchangebits();
  // Rows are rounded up to whole 16-bit units: 10 pixels at 1 bit take 2 bytes, 3 pixels at 24
  // bits take 10. This differs from the 4-byte rounding of DIB rows.
  o.bmWidthBytes = ((width_ * o.bmBitsPixel + 15) / 16) * 2;
  return o;
}

int tbitmap::GetDIBits(int start, int lines, void* bits, tbitmapinfoheader& header, trgbquad* colors) const {
  if (GetEmpty()) return 0;
  // The filled-in header goes on through the code below, so this query also gets biSizeImage and
  // returns the height.
  if (!bits && header.biBitCount == 0) {
    header.biSize = 40;
    header.biWidth = width_;
    header.biHeight = height_;
    header.biPlanes = 1;
    header.biBitCount = std::uint16_t(exchangebits());
    header.biCompression = BI_RGB;
    header.biClrUsed = 0;
  }
  if (!usableheader(header)) return 0;
  const int bc = header.biBitCount;
  const int w = header.biWidth, h = std::abs(header.biHeight);
  const std::int64_t stride = dibstride(w, bc);
  // The pixel limit keeps this product within 32 bits: a DIB row needs at most 4 bytes per pixel,
  // so 2^28 pixels give at most 2^30 bytes.
  header.biSizeImage = std::uint32_t(stride) * std::uint32_t(h);
  header.biClrUsed = 0;

  // The colour table, and the entries pixels may map to.
  std::vector<tpaletteentry> entries;
  if (bc <= 8) {
    const hpalette pal = ExchangePalette(bc);
    const int n = 1 << bc;
    // A palette may hold fewer than 2^bc colours. The table given to the caller is then padded
    // with black, but pixels are matched against the real entries only.
    entries.assign(pal->Entries().begin(), pal->Entries().begin() + std::min(n, pal->Count()));
    if (colors) {
      for (int i = 0; i < n; ++i) {
        colors[i] = {};
        if (i < int(entries.size()))
          colors[i] = {entries[std::size_t(i)].peBlue, entries[std::size_t(i)].peGreen,
                       entries[std::size_t(i)].peRed, 0};
      }
    }
  }
  // Without a buffer the call ends here, with the header and colour table already filled in.
  if (!bits) return h;
  if (start < 0 || lines <= 0 || start >= h) return 0;
  const int end = std::min(h, start + lines);
  const tpalette nearest(entries);
  std::unordered_map<std::uint32_t, std::uint8_t> mapped;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int j = start; j < end; ++j) {
    std::uint8_t* row = out + std::ptrdiff_t(j - start) * stride;
    // Clearing the row takes care of the padding, the columns to the right of the bitmap and the
    // fourth byte of 32-bit pixels, none of which the loop writes.
    std::memset(row, 0, std::size_t(stride));
    // Bottom-up rows count from the last picture row: with a DIB height of 10, j = 0 reads y = 9.
    // If the bitmap has only 8 rows, j = 0 and 1 stay zero.
    const int y = header.biHeight > 0 ? h - 1 - j : j;
    if (y >= height_) continue;
    const std::uint8_t* src = view_.row(y);
    const int n = std::min(w, width_);
    for (int x = 0; x < n; ++x) {
      const std::uint8_t* p = src + 4 * x;
      switch (bc) {
        case 32:
          row[4 * x] = p[0];
          row[4 * x + 1] = p[1];
          row[4 * x + 2] = p[2];
          break;
        case 24:
          row[3 * x] = p[0];
          row[3 * x + 1] = p[1];
          row[3 * x + 2] = p[2];
          break;
        default: {
          const std::uint32_t key = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
          // The nearest-colour search runs once per distinct colour in a call, and its answer is
          // reused for later pixels. A negative answer is stored as index 0.
          auto it = mapped.find(key);
          if (it == mapped.end())
            it = mapped.emplace(key, std::uint8_t(std::max(0, nearest.NearestIndex(rgb(p[2], p[1], p[0]))))).first;
          draw::putdibindex(row, x, bc, it->second);
        }
      }
    }
  }
  return end - start;
}

int tbitmap::SetDIBits(int start, int lines, const void* bits, const tbitmapinfoheader& header,
                       const trgbquad* colors) {
  if (GetEmpty() || !bits || !usableheader(header)) return 0;
  const int bc = header.biBitCount;
  // Palette-based rows cannot be turned into colours without a table.
  if (bc <= 8 && !colors) return 0;
  const int w = header.biWidth, h = std::abs(header.biHeight);
  if (start < 0 || lines <= 0 || start >= h) return 0;
  const std::int64_t stride = dibstride(w, bc);
  const int ncolors = DIBColorCount(header);
  const int end = std::min(h, start + lines);
  const auto* in = static_cast<const std::uint8_t*>(bits);
  for (int j = start; j < end; ++j) {
    const std::uint8_t* row = in + std::ptrdiff_t(j - start) * stride;
    const int y = header.biHeight > 0 ? h - 1 - j : j;
    // Rows beyond the bitmap are skipped but still count in the returned number.
    if (y >= height_) continue;
    std::uint8_t* dst = view_.row(y);
    const int n = std::min(w, width_);
    for (int x = 0; x < n; ++x) {
      std::uint8_t* d = dst + 4 * x;
      if (bc == 32) {
        d[0] = row[4 * x];
        d[1] = row[4 * x + 1];
        d[2] = row[4 * x + 2];
      } else if (bc == 24) {
        d[0] = row[3 * x];
        d[1] = row[3 * x + 1];
        d[2] = row[3 * x + 2];
      } else {
        const int i = draw::dibindex(row, x, bc);
        // An index past the end of the colour table becomes black: with 3 colours in a 4-bit DIB,
        // index 7 reads no table entry.
        const trgbquad q = i < ncolors ? colors[i] : trgbquad{};
        d[0] = q.rgbBlue;
        d[1] = q.rgbGreen;
        d[2] = q.rgbRed;
      }
      // The fourth byte of 32-bit source rows is not taken over; stored pixels get 0 there.
      d[3] = 0;
    }
  }
  return end - start;
}

void tbitmap::Draw(tcanvas& canvas, const trect& rect) {
  if (GetEmpty()) return;
  canvas.StretchBlt(rect.left, rect.top, rect.width(), rect.height(), view_, 0, 0, width_, height_,
                    canvas.CopyMode());
}

void tbitmap::Assign(tobject* source) {
  // Without this test a self-assignment would empty the picture, since the copy starts by resizing
  // to nothing.
  if (source == this) return;
  if (!source) {
    resize(0, 0);
    Changed();
    return;
  }
  if (auto* other = dynamic_cast<tbitmap*>(source)) {
    // Emptying first releases the old pixels before new ones are allocated and leaves no overlap
    // to copy.
    resize(0, 0);
    resize(other->width_, other->height_);
    pixels_ = other->pixels_;
    // The vector assignment may move the storage, so the pointer is taken again before the canvas
    // gets the view.
    if (!pixels_.empty()) view_.bits = pixels_.data();
    canvas_.setView(view_);
    format_ = other->format_;
    palette_ = other->palette_;
    Changed();
    return;
  }
  tgraphic::Assign(source);
}

// What a file or a CF_DIB block holds: the header, the colour table and the
// rows at the declared depth (pfDevice and pf32bit as 24 bits).
void tbitmap::exchangedib(tbitmapinfoheader& header, std::vector<trgbquad>& colors,
                          std::vector<std::uint8_t>& bits) const {
  if (GetEmpty()) throw EInvalidGraphic("Empty bitmap");
  header = tbitmapinfoheader{};
  header.biWidth = width_;
  header.biHeight = height_;
  header.biBitCount = std::uint16_t(exchangebits() == 32 ? 24 : exchangebits());
  const int ncolors = header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
  colors.assign(std::size_t(ncolors), trgbquad{});
  bits.assign(std::size_t(dibstride(width_, header.biBitCount)) * std::size_t(height_), 0);
  GetDIBits(0, height_, bits.data(), header, ncolors ? colors.data() : nullptr);
  // GetDIBits sets biClrUsed to 0, so the number of colours has to be put in after that call.
  header.biClrUsed = std::uint32_t(ncolors);
}

std::vector<std::uint8_t> tbitmap::savepacked() const {
  tbitmapinfoheader header;
  std::vector<trgbquad> colors;
  std::vector<std::uint8_t> bits;
  exchangedib(header, colors, bits);
  return packdib(header, colors.data(), bits.data(), bits.size());
}

void tbitmap::takedib(tdibreader& in, std::int64_t packedsize) {
  std::vector<std::uint8_t> bits;
  // Hands the reader its pixel buffer, so the header is judged before memory is set aside for the
  // rows.
  const tdibstorage storage = [&](const tbitmapinfoheader& h, std::size_t size) {
    // RLE pixels and pictures beyond maxpixels are refused before any room is made.
    if (!usableheader(h))
      throw EDIBFormatError(EDIBFormatError::malformed, "compressed or too large for a bitmap");
    bits.assign(size, 0);
    return bits.data();
  };
  tdibcontent c;
  if (packedsize < 0)
    readdibfile(in, c, storage);
  else
    readpackeddib(in, packedsize, c, storage);
  const tbitmapinfoheader& header = c.header;
  const int h = int(dibrows(header));
  const int ncolors = DIBColorCount(header);
  resize(0, 0);
  resize(header.biWidth, h);
  SetDIBits(0, h, bits.data(), header, c.colors);
  // The declared format follows the depth of the source, not of the delivered rows. A 16-bit
  // source takes the default branch and is declared as 24 bits.
  switch (c.sourcebitcount) {
    case 1: format_ = tpixelformat::pf1bit; break;
    case 4: format_ = tpixelformat::pf4bit; break;
    case 8: format_ = tpixelformat::pf8bit; break;
    case 32: format_ = tpixelformat::pf32bit; break;
    default: format_ = tpixelformat::pf24bit; break;
  }
  // A picture without a colour table must not keep the previous palette. With a table, the palette
  // repeats it in order, so saving at the same depth finds the same colours.
  palette_ = nullptr;
  if (ncolors) {
    std::vector<tpaletteentry> entries;
    for (int i = 0; i < ncolors; ++i) entries.push_back({c.colors[i].rgbRed, c.colors[i].rgbGreen, c.colors[i].rgbBlue, 0});
    palette_ = CreatePalette(entries.data(), ncolors);
  }
}

void tbitmap::LoadFromStream(std::istream& stream) {
  tstreamdibreader in(stream);
  takedib(in, -1);
  // Reached only when reading succeeded; an exception leaves without a change notice.
  Changed();
}

void tbitmap::SaveToStream(std::ostream& stream) {
  tbitmapinfoheader header;
  std::vector<trgbquad> colors;
  std::vector<std::uint8_t> bits;
  exchangedib(header, colors, bits);
  tstreamdibwriter out(stream);
  writedibfile(out, header, colors.data(), bits.data(), bits.size());
}

void tbitmap::LoadFromClipboardFormat(unsigned format, const hglobal& data, const hpalette&) {
  if (format != CF_DIB || !data) throw EInvalidGraphic("Unsupported clipboard format");
  tgloballock lock(data);
  try {
    tmemorydibreader in(lock.data(), lock.data() ? lock.size() : 0);
    // A block that ends too early is reported as an invalid graphic here, whereas LoadFromStream
    // lets the read error through. A null lock counts as a block of zero bytes.
    takedib(in, std::int64_t(lock.data() ? lock.size() : 0));
  } catch (const EReadError&) {
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  Changed();
}

void tbitmap::SaveToClipboardFormat(unsigned& format, hglobal& data, hpalette& palette) {
  const std::vector<std::uint8_t> packed = savepacked();
  hglobal block = tglobalmemory::Alloc(packed.size());
  if (!block) throw EOutOfMemory("Out of memory");
  {
    // The inner scope ends the lock before the block is handed to the caller.
    tgloballock lock(block);
    std::memcpy(lock.data(), packed.data(), packed.size());
  }
  format = CF_DIB;
  data = std::move(block);
  // This is the bitmap's own palette and may be null even at 8 bits or less, where the packed
  // colours then come from the default palette.
  palette = palette_;
}
