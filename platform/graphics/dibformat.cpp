/*
 * Reads BMP files and packed DIBs into a tdibcontent, and writes both forms back. Both read entry
 * points end in readdib, which takes the header and colours, checks sizes, asks the storage
 * callback for a pixel buffer and fills it. Depths of 1, 4, 8 and 24 bits keep their bytes,
 * run-length data included; 16 and 32 bits become 24. Failures are thrown, so out may be partly
 * filled by then.
 */
#include "platform/graphics/dibformat.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>

#include "platform/graphics/graphic.h"

// A nonzero biClrUsed wins, capped at 256; zero means the full table of the depth, so 4 bits give
// 16 colours and 24 bits give none.
int DIBColorCount(const tbitmapinfoheader& header) {
  if (header.biClrUsed != 0) return int(std::min<std::uint32_t>(header.biClrUsed, 256));
  return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

void tmemorydibreader::read(void* buffer, std::size_t n) {
  // Comparing with what is left, rather than adding n to pos_, cannot overflow for a huge n.
  if (n > size_ - pos_) throw EReadError("Stream read error");
  if (n) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
}

void tstreamdibreader::read(void* buffer, std::size_t n) { ReadBuffer(in_, buffer, n); }

// Measures by seeking to the end and back; -1 means the length is unknown, which mustremain lets
// pass.
std::int64_t tstreamdibreader::remaining() const {
  if (!in_.good()) return -1;
  const std::streampos here = in_.tellg();
  if (here == std::streampos(-1)) return -1;
  in_.seekg(0, std::ios::end);
  const std::streampos end = in_.tellg();
  in_.seekg(here);
  if (end == std::streampos(-1) || !in_.good()) {
    // A failed seek leaves error flags that would make every later read fail, so they are cleared
    // before going back.
    in_.clear();
    in_.seekg(here);
    return -1;
  }
  return std::int64_t(end - here);
}

void tstreamdibwriter::write(const void* buffer, std::size_t n) { WriteBuffer(out_, buffer, n); }

void tvectordibwriter::write(const void* buffer, std::size_t n) {
  auto p = static_cast<const std::uint8_t*>(buffer);
  bytes.insert(bytes.end(), p, p + n);
}

namespace {

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

[[noreturn]] void malformed(const std::string& what) { throw EDIBFormatError(EDIBFormatError::malformed, what); }

// The depths whose rows are kept as they come; also the only ones accepted with a 12-byte header.
bool storedbitcount(int b) { return b == 1 || b == 4 || b == 8 || b == 24; }

void skipbytes(tdibreader& in, std::uint64_t n) {
  std::uint8_t scratch[4096];
  while (n > 0) {
    std::size_t k = std::size_t(std::min<std::uint64_t>(n, sizeof scratch));
    in.read(scratch, k);
    n -= k;
  }
}

// A source known to hold fewer than n bytes fails now, before room is made
// for them (a tiny file must not claim gigabytes of memory first).
void mustremain(const tdibreader& in, std::int64_t n) {
  const std::int64_t left = in.remaining();
  if (left >= 0 && n > left) throw EReadError("Stream read error");
}

// Right shift (left when negative) that puts a mask's top bit on bit 7.
int maskshift(std::uint32_t mask) {
  // The mask must not be 0, or the second loop would never end; readdib rejects that first. 0x7C00
  // halves seven times to 248, giving 7; 0x001F doubles three times to 248, giving -3.
  int s = 0;
  std::uint32_t v = mask;
  while (v >= 256) {
    v /= 2;
    ++s;
  }
  while (v < 128) {
    v *= 2;
    --s;
  }
  return s;
}

// Low bits are not filled in, so a full 5-bit channel gives 248, not 255; of a mask wider than 8
// bits the top 8 remain.
std::uint8_t maskchannel(std::uint32_t pixel, std::uint32_t mask, int shift) {
  std::uint32_t v = pixel & mask;
  return std::uint8_t(shift >= 0 ? v >> shift : v << -shift);
}

// Everything after the file header (or the whole packed block). `available`
// is the byte count the container gives for header, colours and pixels
// together: the file size less the file header, or the block size.
void readdib(tdibreader& in, std::int64_t available, bool packed, tdibcontent& d, const tdibstorage& storage) {
  std::uint8_t buf[40];
  // The first four bytes give the header's size, which decides the layout of the rest.
  in.read(buf, 4);
  const std::uint32_t headersize = le32(buf);
  std::int64_t pixelsize = 0;
  tbitmapinfoheader& h = d.header;
  if (headersize == 40) {
    in.read(buf + 4, 36);
    std::memcpy(&h, buf, 40);
    const int bc = h.biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
      malformed("unsupported bit count " + std::to_string(bc));
    if (h.biClrUsed == 0) h.biClrUsed = bc == 1 ? 2 : bc == 4 ? 16 : bc == 8 ? 256 : 0;
    const std::uint64_t used = h.biClrUsed;
    const std::uint64_t masks = h.biCompression == BI_BITFIELDS ? 3 : 0;
    const std::uint64_t kept = std::min<std::uint64_t>(used, 256);
    // Bit-field masks come before the colours and are read into the same array, which therefore
    // needs room for 259 entries.
    in.read(d.colors, std::size_t((kept + masks) * 4));
    // Checked before skipping, so that an absurd colour count fails at once where the length is
    // known.
    mustremain(in, std::int64_t((used - kept) * 4));
    skipbytes(in, (used - kept) * 4);
    // Only the unconverted depths use this. An 8-bit 2 x 2 file of 1086 bytes has 1072 available;
    // less 40 and 1024 that leaves 8, two rows of 4.
    pixelsize = available - 40 - std::int64_t(used) * 4 - (packed ? std::int64_t(masks) * 4 : 0);
    h.biClrUsed = std::uint32_t(kept);
  } else if (headersize == 12) {
    // The short header has unsigned 16-bit sizes, so its image is never top-down, and three-byte
    // colours, widened here to four. Its table always has the full length for the depth.
    in.read(buf + 4, 8);
    const std::uint16_t w = le16(buf + 4), ht = le16(buf + 6), planes = le16(buf + 8), bc = le16(buf + 10);
    if (!storedbitcount(bc)) malformed("unsupported bit count " + std::to_string(bc));
    const int n = bc == 1 ? 2 : bc == 4 ? 16 : bc == 8 ? 256 : 0;
    std::uint8_t triples[256 * 3];
    in.read(triples, std::size_t(n) * 3);
    for (int i = 0; i < n; ++i) d.colors[i] = trgbquad{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
    pixelsize = available - 12 - 3 * n;
    h = tbitmapinfoheader{};
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = planes;
    h.biBitCount = bc;
    h.biClrUsed = std::uint32_t(n);
  } else {
    malformed("unsupported header size " + std::to_string(headersize));
  }
  // A negative height means top-down. The smallest 32-bit value is refused because its magnitude
  // does not fit the type.
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
    malformed("bad size " + std::to_string(h.biWidth) + " x " + std::to_string(h.biHeight));
  const std::int64_t rows = dibrows(h);
  const int bc = h.biBitCount;
  // Kept apart because the header will say 24 after a conversion.
  d.sourcebitcount = bc;

  if (storedbitcount(bc)) {
    const bool rle = (bc == 8 && h.biCompression == BI_RLE8) || (bc == 4 && h.biCompression == BI_RLE4);
    if (!rle && h.biCompression != BI_RGB)
      malformed("compression " + std::to_string(h.biCompression) + " is not supported at " + std::to_string(bc) + " bits");
    const std::int64_t need = dibimagesize(rows, dibstride(h.biWidth, bc));
    if (need < 0) malformed("image too large");
    // Run-length data may well be shorter than the full image, so only plain rows are held to the
    // computed size.
    if (!rle && pixelsize < need) {
      // A packed block must hold every row; a file whose size field is short
      // of that is read for the full image (and fails if it is not there).
      if (packed) malformed("pixel data shorter than the image");
      pixelsize = need;
    }
    if (pixelsize < 0 || pixelsize > dibMaxImageSize) malformed("pixel data size out of range");
    // Must precede storage, so that a short source fails before the buffer is allocated.
    mustremain(in, pixelsize);
    d.bits = storage(h, std::size_t(pixelsize));
    in.read(d.bits, std::size_t(pixelsize));
    d.imagesize = pixelsize;
    return;
  }

  // 16 and 32 bits: converted to 24 bits on the way in, in storage order, so a
  // top-down file stays top-down.
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
    malformed("compression " + std::to_string(h.biCompression) + " is not supported at " + std::to_string(bc) + " bits");
  std::uint32_t m[3];
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(m, d.colors, 12);
  } else if (bc == 16) {
    m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
  } else {
    m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
  }
  if (m[0] == 0 || m[1] == 0 || m[2] == 0) malformed("a bit-field mask is 0");
  // Masks are in red, green, blue order, as are these shifts.
  const int s[3] = {maskshift(m[0]), maskshift(m[1]), maskshift(m[2])};
  const int srcbpp = bc / 8;
  // Source rows are padded to four bytes: 3 pixels of 16 bits take 6 bytes, stored as 8.
  const std::int64_t srcrow = (std::int64_t(h.biWidth) * srcbpp + 3) / 4 * 4;
  const std::int64_t dststride = dibstride(h.biWidth, 24);
  const std::int64_t size = dibimagesize(rows, dststride);
  if (size < 0 || dibimagesize(rows, srcrow) < 0) malformed("image too large");
  mustremain(in, rows * srcrow);
  // A separate header goes to storage, while h keeps the source's compression for the test after
  // the loop.
  tbitmapinfoheader converted = h;
  converted.biCompression = BI_RGB;
  converted.biBitCount = 24;
  converted.biSizeImage = 0;
  d.bits = storage(converted, std::size_t(size));
  // Rows are read in chunks so that a huge declared width needs no huge buffer.
  constexpr std::int64_t chunkpixels = 4096;
  std::uint8_t chunk[chunkpixels * 4];
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* dst = d.bits + y * dststride;
    std::int64_t x = 0;
    while (x < h.biWidth) {
      const std::int64_t k = std::min<std::int64_t>(chunkpixels, h.biWidth - x);
      in.read(chunk, std::size_t(k * srcbpp));
      for (std::int64_t i = 0; i < k; ++i) {
        const std::uint32_t p = srcbpp == 2 ? le16(chunk + 2 * i) : le32(chunk + 4 * i);
        // Blue is stored first, hence mask 2 first; a 16-bit 0x7C00 under the default masks
        // becomes 0, 0, 248.
        dst[3 * (x + i)] = maskchannel(p, m[2], s[2]);
        dst[3 * (x + i) + 1] = maskchannel(p, m[1], s[1]);
        dst[3 * (x + i) + 2] = maskchannel(p, m[0], s[0]);
      }
      x += k;
    }
    // Reads past the row's padding so that the next row starts in the right place; 32-bit rows
    // have none.
    skipbytes(in, std::uint64_t(srcrow - std::int64_t(h.biWidth) * srcbpp));
  }
  // Drops the three masks from the front, so that colour 0 is at index 0 again.
  if (h.biCompression == BI_BITFIELDS) std::memmove(d.colors, d.colors + 3, 256 * sizeof(trgbquad));
  h = converted;
  d.imagesize = size;
}

}  // namespace

void readdibfile(tdibreader& in, tdibcontent& out, const tdibstorage& storage) {
  std::uint8_t fh[14];
  in.read(fh, 14);
  if (le16(fh) != 0x4D42) throw EDIBFormatError(EDIBFormatError::notbitmapfile, "not a BMP file (no \"BM\" signature)");
  // The size comes from the file's own field, not from the stream; pixels are taken to follow the
  // colours directly.
  const std::int64_t filesize = le32(fh + 2);
  readdib(in, filesize - 14, false, out, storage);
}

void readpackeddib(tdibreader& in, std::int64_t size, tdibcontent& out, const tdibstorage& storage) {
  readdib(in, size, true, out, storage);
}

void writedibfile(tdibwriter& out, const tbitmapinfoheader& header, const trgbquad* colors,
                  const std::uint8_t* bits, std::size_t imagesize) {
  // The table's length rests on biClrUsed alone, so a header with a palette must have it filled
  // in, as readdib does. With 256 colours the pixels start at 54 + 1024 = 1078.
  const std::uint32_t colours = std::min<std::uint32_t>(header.biClrUsed, 256) * 4;
  std::uint8_t fh[14] = {};
  put16(fh, 0x4D42);
  put32(fh + 2, std::uint32_t(54 + colours + imagesize));
  put32(fh + 10, 54 + colours);
  out.write(fh, 14);
  out.write(&header, 40);
  out.write(colors, colours);
  out.write(bits, imagesize);
}

// The layout of writedibfile without the 14-byte file header, as readpackeddib expects it;
// imagesize must cover all the bytes at bits that are to be kept.
std::vector<std::uint8_t> packdib(const tbitmapinfoheader& header, const trgbquad* colors,
                                  const std::uint8_t* bits, std::size_t imagesize) {
  const std::size_t colours = std::size_t(std::min<std::uint32_t>(header.biClrUsed, 256)) * 4;
  std::vector<std::uint8_t> out(40 + colours + imagesize);
  std::memcpy(out.data(), &header, 40);
  if (colours) std::memcpy(out.data() + 40, colors, colours);
  if (imagesize) std::memcpy(out.data() + 40 + colours, bits, imagesize);
  return out;
}
