// The one DIB reader and writer, seen through both picture classes that use it.
#include "platform/graphics/dibformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "surface/bitmapex.h"
#include "surface/internaldib.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, least significant first, so the byte order is the same on every
// host: put(b, 0x7C00, 2) adds 00, then 7C. n must not exceed 8, the width of v.
void put(bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// Writes 40 bytes whatever headersize says; that argument changes only the first field, so a
// header can lie about its length. A negative size keeps its two's complement bits through the
// cast.
bytes infoheader(std::int32_t width, std::int32_t height, int bitcount, std::uint32_t compression = BI_RGB,
                 std::uint32_t clrused = 0, std::uint32_t headersize = 40) {
  bytes b;
  put(b, headersize, 4);
  put(b, std::uint32_t(width), 4);
  put(b, std::uint32_t(height), 4);
  put(b, 1, 2);
  put(b, std::uint32_t(bitcount), 2);
  put(b, compression, 4);
  // Four fields follow the compression: image size, two resolutions and colours used. Only the
  // last takes a value.
  for (int i = 0; i < 4; ++i) put(b, i == 3 ? clrused : 0, 4);
  put(b, 0, 4);
  return b;
}

// A negative filesize stands for the true one, packed plus 14 bytes. The offset to the pixels, the
// last field before packed, stays 0, so a reader must work it out from the header.
bytes withfileheader(const bytes& packed, std::int64_t filesize = -1) {
  bytes b{'B', 'M'};
  put(b, std::uint32_t(filesize >= 0 ? filesize : std::int64_t(packed.size()) + 14), 4);
  put(b, 0, 4);
  put(b, 0, 4);
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

// Built from an iterator pair, the string keeps the zero bytes that headers are full of.
std::stringstream streamof(const bytes& b) { return std::stringstream(std::string(b.begin(), b.end())); }

hglobal blockof(const bytes& b) {
  hglobal block = tglobalmemory::Alloc(b.size());
  tgloballock lock(block);
  std::memcpy(lock.data(), b.data(), b.size());
  return block;
}

// A file that cannot be opened gives an empty vector, not an error, so the caller has to check the
// size.
bytes fixture(const std::string& name) {
  std::ifstream in(std::string(QUELLIX_SOURCE_DIR) + "/tests/fixtures/dib/" + name, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(dibformat, StrideAndImageSizeHoldEveryWidthAHeaderCanName) {
  EXPECT_EQ(dibstride(268435456, 32), std::int64_t(1) << 30);  // a 32-bit stride overflowed to 0 here
  EXPECT_EQ(dibstride(0x7FFFFFFF, 32), std::int64_t(0x7FFFFFFF) * 4);
  // Rows are padded to 32 bits: 13 bits become 4 bytes, and 5 * 24 = 120 bits become 128, or 16
  // bytes.
  EXPECT_EQ(dibstride(13, 1), 4);
  EXPECT_EQ(dibstride(5, 24), 16);
  // The product 2^31 no longer fits a signed 32-bit size and is answered by -1; 2^30 still fits.
  EXPECT_EQ(dibimagesize(2, std::int64_t(1) << 30), -1);
  EXPECT_EQ(dibimagesize(1, std::int64_t(1) << 30), std::int64_t(1) << 30);
}

// A 54-byte file declaring 268435456 x 1 pixels at 32 bits: both classes refuse
// it with the stream's read error before making room for a gigabyte, and keep
// the picture they had; the same header as a CF_DIB block is refused too.
TEST(dibformat, WideImageWithoutItsPixelsIsRefusedByBothClasses) {
  const bytes file = fixture("wide32.bmp");
  // 14 bytes of file header and 40 of info header, no pixels. The assertion also guards begin() +
  // 14 below.
  ASSERT_EQ(file.size(), 54u);

  tbitmap b;
  b.setSize(3, 2);
  auto s = streamof(file);
  EXPECT_THROW(b.LoadFromStream(s), EReadError);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);

  tbitmapex x;
  auto s2 = streamof(file);
  EXPECT_THROW(x.LoadFromStream(s2), EReadError);
  EXPECT_EQ(x.Width(), 1);

  // A CF_DIB block starts at the info header, so the file header is cut off.
  const bytes packed(file.begin() + 14, file.end());
  EXPECT_THROW(b.LoadFromClipboardFormat(CF_DIB, blockof(packed), nullptr), EInvalidGraphic);
  tinternaldib dib;
  EXPECT_FALSE(dib.LoadFromPacked(packed.data(), packed.size()));
  EXPECT_EQ(dib.Width, 1);
}

TEST(dibformat, NoStorageIsAskedForPixelsTheSourceDoesNotHold) {
  int asked = 0;
  // Counts the request before throwing. If the reader asked, EOutOfResources would come out
  // instead of the expected EReadError.
  const tdibstorage storage = [&](const tbitmapinfoheader&, std::size_t) -> std::uint8_t* {
    ++asked;
    throw EOutOfResources("no");
  };
  for (int bitcount : {8, 16, 24, 32}) {
    // At 32 bits this is 1,600,000,000 bytes, still below 2^31, so the refusal comes from the
    // missing data and not from the size limit.
    const bytes file = withfileheader(infoheader(20000, 20000, bitcount, BI_RGB, bitcount == 8 ? 1 : 0));
    tmemorydibreader in(file.data(), file.size());
    tdibcontent c;
    EXPECT_THROW(readdibfile(in, c, storage), EReadError) << bitcount;
  }
  EXPECT_EQ(asked, 0);
}

// Each fault is told apart: the picture classes turn the kind into their own
// errors, and the text names what was wrong.
TEST(dibformat, BadDataNamesItsFault) {
  struct tcase {
    bytes packed;
    bool fileheader;
    EDIBFormatError::tfault fault;
    // A fragment that the exception's text must contain; it also labels the case when an
    // expectation fails.
    const char* says;
  };
  bytes masks0 = infoheader(1, 1, 16, BI_BITFIELDS);
  // Red, a green mask of 0, blue, then one padded row of pixels, which leaves the zero mask as the
  // only fault.
  put(masks0, 0x7C00, 4), put(masks0, 0, 4), put(masks0, 0x1F, 4), put(masks0, 0, 4);
  // The last two differ in what stops them: 100000 x 100000 needs 30,000,000,000 bytes and breaks
  // the size limit, while 8 x 8 needs only 192 and fails because the data ends after the header.
  const std::vector<tcase> cases = {
      {infoheader(1, 1, 24, BI_RGB, 0, 17), false, EDIBFormatError::malformed, "header size 17"},
      {infoheader(1, 1, 7), false, EDIBFormatError::malformed, "bit count 7"},
      {infoheader(0, 1, 24), false, EDIBFormatError::malformed, "bad size 0 x 1"},
      {infoheader(4, 0, 24), false, EDIBFormatError::malformed, "bad size 4 x 0"},
      {infoheader(1, 1, 24, BI_RLE8), false, EDIBFormatError::malformed, "compression 1"},
      {masks0, false, EDIBFormatError::malformed, "mask is 0"},
      {infoheader(100000, 100000, 24), false, EDIBFormatError::malformed, "too large"},
      {infoheader(8, 8, 24), false, EDIBFormatError::malformed, "shorter than the image"},
  };
  const tdibstorage storage = [](const tbitmapinfoheader&, std::size_t) -> std::uint8_t* { return nullptr; };
  for (const tcase& t : cases) {
    tmemorydibreader in(t.packed.data(), t.packed.size());
    tdibcontent c;
    try {
      readpackeddib(in, std::int64_t(t.packed.size()), c, storage);
      ADD_FAILURE() << t.says << ": read";
    } catch (const EDIBFormatError& e) {
      EXPECT_EQ(e.fault, t.fault) << t.says;
      EXPECT_NE(std::string(e.what()).find(t.says), std::string::npos) << e.what();
    }
  }
  bytes notbm = withfileheader(infoheader(1, 1, 24));
  // The pixel bytes are absent too, so the signature has to be judged before the length for this
  // fault to be the one named.
  notbm[1] = 'A';
  tmemorydibreader in(notbm.data(), notbm.size());
  tdibcontent c;
  try {
    readdibfile(in, c, storage);
    ADD_FAILURE() << "read";
  } catch (const EDIBFormatError& e) {
    EXPECT_EQ(e.fault, EDIBFormatError::notbitmapfile);
  }
  tbitmapex x;
  auto s = streamof(notbm);
  EXPECT_THROW(x.LoadFromStream(s), EtbitmapexInvalidDIBFile);
  tbitmap b;
  auto s2 = streamof(notbm);
  EXPECT_THROW(b.LoadFromStream(s2), EInvalidGraphic);
}

// The platform bitmap reads what the library reads: 16-bit pixels and core
// headers; RLE it refuses, keeping its picture.
TEST(dibformat, PlatformBitmapReadsSixteenBitsAndCoreHeaders) {
  bytes p16 = infoheader(2, 1, 16);
  // Five bits a channel: 31 shifted left by 3 gives 248, not 255. Two pixels fill the 4-byte row
  // without padding.
  put(p16, 0x7FFF, 2), put(p16, 0x7C00, 2);
  tbitmap b;
  auto s = streamof(withfileheader(p16));
  b.LoadFromStream(s);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Canvas().Pixels(0, 0), rgb(248, 248, 248));
  EXPECT_EQ(b.Canvas().Pixels(1, 0), rgb(248, 0, 0));
  EXPECT_EQ(b.PixelFormat(), tpixelformat::pf24bit);

  bytes core;
  // The 12-byte core header holds width 3, height 1, planes and bit count in 16-bit fields; its
  // colour entries take three bytes each, without a fourth reserved one.
  put(core, 12, 4), put(core, 3, 2), put(core, 1, 2), put(core, 1, 2), put(core, 1, 2);
  put(core, 0x000000, 3), put(core, 0xFF0000, 3);  // bytes blue, green, red: black, then red
  // 0x40 is 01000000, read from the top bit down; three zero bytes pad the row to 4.
  put(core, 0x40, 1), put(core, 0, 3);              // pixels 0, 1, 0
  auto s2 = streamof(withfileheader(core));
  b.LoadFromStream(s2);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.PixelFormat(), tpixelformat::pf1bit);
  EXPECT_EQ(b.Canvas().Pixels(0, 0), rgb(0, 0, 0));
  EXPECT_EQ(b.Canvas().Pixels(1, 0), rgb(255, 0, 0));

  bytes rle = infoheader(2, 1, 8, BI_RLE8, 2);
  put(rle, 0, 8);
  put(rle, 0x00010002, 4);  // two pixels of colour 1, end of bitmap
  put(rle, 0x0001, 2);
  auto s3 = streamof(withfileheader(rle));
  EXPECT_THROW(b.LoadFromStream(s3), EInvalidGraphic);
  // Still the core picture loaded just before; the refused file declares a width of 2.
  EXPECT_EQ(b.Width(), 3);
}

// A file one class writes, the other reads back pixel for pixel.
TEST(dibformat, EachClassReadsWhatTheOtherWrites) {
  tbitmap a;
  a.setPixelFormat(tpixelformat::pf24bit);
  a.setSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) a.Canvas().setPixels(x, y, rgb(x * 40, y * 80, 7));
  std::stringstream s;
  a.SaveToStream(s);
  tbitmapex x;
  x.LoadFromStream(s);
  ASSERT_EQ(x.Width(), 5);
  ASSERT_EQ(x.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tcolor(x.Pixels(i, y)), rgb(i * 40, y * 80, 7));

  // Changes one pixel to show that the second file is written from x's current picture, while (4,
  // 2) keeps its first colour.
  x.SetPixel(2, 1, rgb(1, 2, 3));
  std::stringstream back;
  x.SaveToStream(back);
  tbitmap b;
  b.LoadFromStream(back);
  EXPECT_EQ(b.Canvas().Pixels(2, 1), rgb(1, 2, 3));
  EXPECT_EQ(b.Canvas().Pixels(4, 2), rgb(160, 160, 7));
}
