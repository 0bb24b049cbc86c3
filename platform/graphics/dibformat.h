// Device-independent bitmaps as files and packed (CF_DIB) blocks: the header
// and colour-table structures, row arithmetic, and the one bounds-checked
// reader and writer that every bitmap class of the program loads and saves
// through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/exceptions.h"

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

constexpr int dibColorSlots = 260;  // 256 colours, plus room for the three bit-field masks
// The largest pixel store: its size must fit the header's 32-bit image size.
constexpr std::int64_t dibMaxImageSize = 0x7FFFFFFF;

// Bytes of one stored row of an uncompressed DIB, in 64 bits so that no
// width a header can hold overflows it.
constexpr std::int64_t dibstride(std::int64_t width, int bitcount) {
  return ((width * bitcount + 31) / 32) * 4;
}
// Bytes of rows x stride, or -1 when that is above the largest store.
constexpr std::int64_t dibimagesize(std::int64_t rows, std::int64_t stride) {
  if (rows < 0 || stride < 0 || (rows > 0 && stride > dibMaxImageSize / rows)) return -1;
  return rows * stride;
}
// Rows of a header (its height may be negative).
constexpr std::int64_t dibrows(const tbitmapinfoheader& h) {
  return h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
}
// Entries of a DIB's colour table: biClrUsed, or 2^bitcount when that is 0
// and bitcount is 8 or less; at most 256.
int DIBColorCount(const tbitmapinfoheader& header);

// Where a DIB comes from and goes to: read fills all n bytes or raises.
class tdibreader {
 public:
  virtual ~tdibreader() = default;
  virtual void read(void* buffer, std::size_t n) = 0;
  // Bytes still to come, or -1 when the source cannot tell.
  virtual std::int64_t remaining() const { return -1; }
};
class tdibwriter {
 public:
  virtual ~tdibwriter() = default;
  virtual void write(const void* buffer, std::size_t n) = 0;
};
// Over a stream: a short stream raises its read error (EReadError).
class tstreamdibreader : public tdibreader {
 public:
  explicit tstreamdibreader(std::istream& in) : in_(in) {}
  void read(void* buffer, std::size_t n) override;
  std::int64_t remaining() const override;

 private:
  std::istream& in_;
};
class tstreamdibwriter : public tdibwriter {
 public:
  explicit tstreamdibwriter(std::ostream& out) : out_(out) {}
  void write(const void* buffer, std::size_t n) override;

 private:
  std::ostream& out_;
};
// A reader over bytes in memory; raises EReadError when they run out.
class tmemorydibreader : public tdibreader {
 public:
  tmemorydibreader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void read(void* buffer, std::size_t n) override;
  std::int64_t remaining() const override { return std::int64_t(size_ - pos_); }
  std::size_t position() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
class tvectordibwriter : public tdibwriter {
 public:
  void write(const void* buffer, std::size_t n) override;
  std::vector<std::uint8_t> bytes;
};

// Bytes that are not a DIB the reader accepts. A picture class turns it into
// its own error; the message says what was wrong, for tools and logs.
class EDIBFormatError : public EInvalidGraphic {
 public:
  enum tfault { notbitmapfile, malformed };
  EDIBFormatError(tfault fault, const std::string& what) : EInvalidGraphic(what), fault(fault) {}
  tfault fault;
};

// A DIB as read: the header (16- and 32-bit pixels already turned into 24
// bits, colours used at most 256), the colour table, and where the pixels went.
struct tdibcontent {
  tbitmapinfoheader header;
  trgbquad colors[dibColorSlots] = {};
  std::uint8_t* bits = nullptr;  // from the storage function
  std::int64_t imagesize = 0;    // bytes of pixel data at bits
  int sourcebitcount = 0;        // the bit count the data had before conversion
};
// Gives zero-filled room for the pixels of a header that has passed every
// check (size bytes, at most dibMaxImageSize), or raises to refuse it. Called
// at most once per read; what it hands out belongs to the caller even when the
// read then fails.
using tdibstorage = std::function<std::uint8_t*(const tbitmapinfoheader& header, std::size_t size)>;

// A DIB file: the 14-byte file header, then the DIB. The data offset is not
// consulted (the pixels follow the colour table), the pixel length comes from
// the file-size field, but uncompressed rows are always read in full.
// EDIBFormatError for bad data, EReadError when the source ends early, and
// whatever the storage function raises.
void readdibfile(tdibreader& in, tdibcontent& out, const tdibstorage& storage);
// A packed DIB of size bytes (header, colours, pixels; no file header): the
// pixel length is what the block holds after the header and colours.
void readpackeddib(tdibreader& in, std::int64_t size, tdibcontent& out, const tdibstorage& storage);

// Writes header (biClrUsed colours of colors) and imagesize bytes of bits as a
// DIB file, or packs them into one block.
void writedibfile(tdibwriter& out, const tbitmapinfoheader& header, const trgbquad* colors,
                  const std::uint8_t* bits, std::size_t imagesize);
std::vector<std::uint8_t> packdib(const tbitmapinfoheader& header, const trgbquad* colors,
                                  const std::uint8_t* bits, std::size_t imagesize);
