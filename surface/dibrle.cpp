/*
 * Packs and unpacks bitmap rows as run-length codes. encode feeds the rows one by one to
 * rleencoder, which splits them into runs and literal stretches and appends these to rleoutput;
 * only a finished encoding is copied into a new mapping. decode works the other way, writing
 * straight into a new mapping while it walks the commands with a position x, y. Both fill a local
 * descriptor and assign the result last, so an exception leaves the caller's result as it was.
 */
#include "surface/dibrle.h"

#include <algorithm>
#include <cstring>
#include <memory>

#define DIB_ASSERT(cond, msg) ((void)sizeof(cond), (void)(msg))

namespace {

// The encoder's output: a heap block of the uncompressed size, filled with
// space tests so that an encoding that would not fit fails instead.
class rleoutput {
 public:
  explicit rleoutput(std::size_t size) : buf_(new std::uint8_t[size]), size_(size) {}
  std::size_t free() const { return size_ - pos_; }
  void need(std::size_t n) const {
    if (free() < n) throw EtbitmapexCompressionFailed();
  }
  // Neither put checks the space left, so a need() that covers the bytes must come first.
  void put(std::uint8_t b) { buf_[pos_++] = b; }
  void put(const std::uint8_t* p, std::size_t n) {
    std::memcpy(buf_.get() + pos_, p, n);
    pos_ += n;
  }
  std::size_t length() const { return pos_; }
  const std::uint8_t* data() const { return buf_.get(); }

 private:
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// One encoder for both depths: a unit is a pixel (8 bits) or a byte of two
// pixels (4 bits); the 4-bit form writes pixel counts clipped to the row.
template <bool Four>
class rleencoder {
 public:
  // A count must fit in one byte: 127 units of two pixels make 254 pixels, while 128 would make
  // 256.
  static constexpr int L = Four ? 127 : 255;

  rleencoder(rleoutput& out, int width) : out_(out), width_(width) {}

  void row(const std::uint8_t* units, int count) {
    written_ = 0;
    enum { Empty, Single, Run, Literal } state = Empty;
    std::uint8_t cur = 0;
    int run = 0;
    litlen_ = 0;
    for (int i = 0; i < count; ++i) {
      std::uint8_t u = units[i];
      switch (state) {
        case Empty:
          cur = u, lit_[0] = u, litlen_ = 1, state = Single;
          break;
        case Single:
          if (u == cur) {
            run = 2, state = Run;
          } else {
            lit_[litlen_++] = u, state = Literal;
          }
          break;
        case Run:
          if (run < L && u == cur) {
            ++run;
          } else {
            WriteRun(run, cur);
            cur = u, lit_[0] = u, litlen_ = 1, state = Single;
          }
          break;
        case Literal:
          if (u != lit_[litlen_ - 1]) {
            if (litlen_ < L) {
              lit_[litlen_++] = u;
            } else {
              WriteAbsolute();
              cur = u, lit_[0] = u, litlen_ = 1, state = Single;
            }
          } else {
            // The repeated unit leaves the literal and opens a run: for A B B, the literal A B
            // shrinks to A and is written, and a run of two B begins.
            --litlen_;
            WriteAbsolute();
            cur = u, run = 2, state = Run;
          }
          break;
      }
    }
    switch (state) {
      case Single: WriteRun(1, cur); break;
      case Run: WriteRun(run, cur); break;
      case Literal: WriteAbsolute(); break;
      case Empty: break;
    }
    out_.need(4);
    out_.put(0), out_.put(0);
  }

  void end() {
    out_.need(2);
    out_.put(0), out_.put(1);
  }

 private:
  // Turns units into pixels and clips the half-used last byte of an odd width: at width 5, a run
  // of 3 units counts 5 pixels, not 6. It advances written_, so it must be called once for each
  // command, in the order they are written.
  int pixels(int units) {
    int n = 2 * units;
    if (n > width_ - written_) n = width_ - written_;
    written_ += n;
    return n;
  }

  void WriteRun(int count, std::uint8_t unit) {
    // Two bytes are for the run; the other four are held back for the end-of-row and end-of-bitmap
    // escapes that must still follow.
    out_.need(6);
    out_.put(std::uint8_t(Four ? pixels(count) : count));
    out_.put(unit);
  }

  void WriteAbsolute() {
    int n = litlen_;
    DIB_ASSERT(n > 0, Four ? "Convert4BitRGBTo4BitRLE: WriteAbsolute Error"
                           : "Convert8BitRGBTo8BitRLE: WriteAbsolute Error");
    // For n = 5 this asks for 12 bytes: 2 of header, 5 units with a padding byte, and 4 for the
    // closing escapes.
    out_.need(std::size_t(2 * ((n + 1) / 2) + 6));
    // After a zero byte the values 0, 1 and 2 are escapes, so an absolute stretch needs at least 3
    // pixels. Shorter ones go out as runs of one unit. At 4 bits two units are enough, since they
    // hold 3 pixels even when clipped.
    if (n < (Four ? 2 : 3)) {
      for (int i = 0; i < n; ++i) WriteRun(1, lit_[i]);
      return;
    }
    out_.put(0);
    out_.put(std::uint8_t(Four ? pixels(n) : n));
    out_.put(lit_, std::size_t(n));
    if (n & 1) out_.put(0);
  }

  rleoutput& out_;
  int width_;
  int written_ = 0;
  std::uint8_t lit_[L];
  int litlen_ = 0;
};

template <bool Four>
void encode(const TDIBDescriptor& src, TDIBDescriptor& result) {
  const int bc = Four ? 4 : 8;
  if (src.Header.biBitCount != bc || src.Header.biCompression != BI_RGB) throw EtbitmapexBadDIBType();
  const int width = src.Header.biWidth;
  const std::int64_t rows = dibrows(src);
  const std::int64_t stride = dibstride(width, bc);
  const int units = Four ? (width + 1) / 2 : width;
  rleoutput out(std::size_t(stride * rows));
  rleencoder<Four> enc(out, width);
  const bool bottomup = src.Header.biHeight > 0;
  // The codes go out bottom row first, so a top-down source is read from its last stored row back,
  // and the result's height becomes positive.
  for (std::int64_t r = 0; r < rows; ++r)
    enc.row(src.Bits + stride * (bottomup ? r : rows - 1 - r), units);
  enc.end();
  TDIBDescriptor d = src;
  CreateFileMap(out.length(), d.FileMap, d.Bits);
  std::memcpy(d.Bits, out.data(), out.length());
  d.ImageSize = std::int32_t(out.length());
  d.Header.biSizeImage = std::uint32_t(out.length());
  d.Header.biHeight = std::int32_t(rows);
  d.Header.biCompression = Four ? BI_RLE4 : BI_RLE8;
  result = d;
}

template <bool Four>
void decode(const TDIBDescriptor& src, TDIBDescriptor& result) {
  const int bc = Four ? 4 : 8;
  if (src.Header.biBitCount != bc || src.Header.biCompression != (Four ? BI_RLE4 : BI_RLE8))
    throw EtbitmapexBadDIBType();
  const std::int64_t width = src.Header.biWidth;
  const std::int64_t height = dibrows(src);
  const std::int64_t stride = dibstride(width, bc);
  // Pixels up to `keep` are stored. Commands may also cover the row's padding
  // (up to `limit`, the stride in pixels), as some writers fill every row to its
  // stride; those pixels are dropped.
  const std::int64_t keep = Four ? (width + 1) / 2 * 2 : width;
  const std::int64_t limit = Four ? stride * 2 : stride;
  const std::int64_t size = dibimagesize(height, stride);
  if (width < 1 || size < 0) throw EtbitmapexInvalidDIB();
  TDIBDescriptor d = src;
  CreateFileMap(std::size_t(size), d.FileMap, d.Bits);
  try {
    const std::uint8_t* p = src.Bits;
    // This size is the length of the encoded data and hides the outer one, the decoded image size,
    // which is used again after the try block.
    const std::size_t size = src.ImageSize > 0 ? std::size_t(src.ImageSize) : 0;
    std::size_t pos = 0;
    std::int64_t x = 0, y = 0;
    auto put = [&](std::int64_t px, std::uint8_t v) {
      if (px >= keep) return;
      std::uint8_t* row = d.Bits + stride * y;
      if (Four) {
        std::uint8_t& b = row[px >> 1];
        b = (px & 1) ? std::uint8_t((b & 0xF0) | (v & 0x0F)) : std::uint8_t((b & 0x0F) | (v << 4));
      } else {
        row[px] = v;
      }
    };
    // pos never passes size, so the unsigned difference cannot wrap; a lone last byte is ignored.
    while (size - pos >= 2) {
      const std::uint8_t first = p[pos], second = p[pos + 1];
      pos += 2;
      if (first > 0) {
        if (x + first > limit || y >= height) throw EtbitmapexInvalidDIB();
        // With x = 3, a count of 5 and the byte AB (hex), in a row wide enough, pixel 3 gets A and
        // then two bytes BA fill pixels 4 to 7.
        if (Four) {
          const std::uint8_t hi = second >> 4, lo = second & 0x0F;
          const std::int64_t end = std::min<std::int64_t>(x + first, keep);
          std::int64_t px = x;
          if (px < end && (px & 1)) put(px++, hi);
          // From an even pixel on, whole bytes repeat (the pattern shifted by one
          // nibble when the run started on an odd pixel).
          const std::uint8_t both = ((px - x) & 1) ? std::uint8_t(lo << 4 | hi) : second;
          const std::int64_t pairs = (end - px) / 2;
          if (pairs > 0) std::memset(d.Bits + stride * y + px / 2, both, std::size_t(pairs));
          px += 2 * pairs;
          if (px < end) put(px, ((px - x) & 1) ? lo : hi);
        } else {
          if (x < keep) std::memset(d.Bits + stride * y + x, second, std::size_t(std::min<std::int64_t>(first, keep - x)));
        }
        x += first;
      } else if (second == 0) {
        ++y, x = 0;
        // y may equal height, since the last row can have its own end-of-row escape before the
        // bitmap ends; a command that carries pixels there fails its y >= height test.
        if (y > height) throw EtbitmapexInvalidDIB();
      } else if (second == 1) {
        break;
      } else if (second == 2) {
        if (size - pos < 2) throw EtbitmapexInvalidDIB();
        x += p[pos], y += p[pos + 1];
        pos += 2;
        if (x > limit || y > height) throw EtbitmapexInvalidDIB();
      } else {
        const int n = second;
        const std::size_t bytes = Four ? std::size_t(n + 1) / 2 : std::size_t(n);
        if (x + n > limit || y >= height || size - pos < bytes) throw EtbitmapexInvalidDIB();
        if (Four) {
          for (int i = 0; i < n; ++i) {
            const std::uint8_t b = p[pos + std::size_t(i / 2)];
            put(x + i, (i & 1) ? (b & 0x0F) : (b >> 4));
          }
        } else {
          if (x < keep) std::memcpy(d.Bits + stride * y + x, p + pos, std::size_t(std::min<std::int64_t>(n, keep - x)));
        }
        x += n;
        // Absolute data is padded to an even number of bytes: 5 pixels at 4 bits take 3 bytes and
        // advance by 4. If only the padding is missing at the end, the position stops at the end
        // of the data.
        const std::size_t advance = Four ? std::size_t(2 * ((n + 3) / 4)) : std::size_t(n + (n & 1));
        pos = advance > size - pos ? size : pos + advance;
      }
    }
  } catch (...) {
    releasedescriptor(d);
    throw;
  }
  d.ImageSize = std::int32_t(size);
  d.Header.biCompression = BI_RGB;
  d.Header.biSizeImage = 0;
  result = d;
}

}  // namespace

void Convert8BitRGBTo8BitRLE(const TDIBDescriptor& Source, TDIBDescriptor& Result) { encode<false>(Source, Result); }
void Convert4BitRGBTo4BitRLE(const TDIBDescriptor& Source, TDIBDescriptor& Result) { encode<true>(Source, Result); }
void Convert8BitRLETo8BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result) { decode<false>(Source, Result); }
void Convert4BitRLETo4BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result) { decode<true>(Source, Result); }
