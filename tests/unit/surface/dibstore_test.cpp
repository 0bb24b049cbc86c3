// The DIB store: set-up, the DIB file format and the packed clipboard format.
#include <gtest/gtest.h>

#include "platform/graphics/graphic.h"
#include "dibtestutil.h"

namespace {

// The other tests rely on this starting state: some release it before SetupDIB, and others check
// that a failed load leaves it in place. One 8-bit pixel takes a 4-byte row, hence the ImageSize
// of 4.
TEST(DibStore, NewStoreIsOneBlackPixelOfEightBits) {
  tinternaldib dib;
  EXPECT_EQ(dib.RefCount, 1);
  EXPECT_EQ(dib.Width, 1);
  EXPECT_EQ(dib.Height, 1);
  EXPECT_EQ(dib.descriptor.Header.biBitCount, 8);
  EXPECT_EQ(dib.descriptor.Header.biClrUsed, 2u);
  EXPECT_EQ(dib.descriptor.ImageSize, 4);
  EXPECT_EQ(dib.GetPixelFormat(), pf8Bit);
  EXPECT_EQ(dib.descriptor.Colors[0], trgbquad{});
  EXPECT_EQ(dib.descriptor.Colors[1], trgbquad{});
  EXPECT_GE(dib.descriptor.FileMap, 0);
}

// Zero is refused for both sides, but a negative value only for the width, because a negative
// height means top-down. Depths 16 and 32 exist in files only and are never set up as a store.
TEST(DibStore, SetupRejectsBadParameters) {
  struct {
    int w, h, bc, colors;
  } bad[] = {{0, 1, 8, 0}, {-5, 1, 8, 0}, {1, 0, 8, 0}, {1, 1, 16, 0}, {1, 1, 32, 0}, {1, 1, 8, 257}, {1, 1, 8, -1}};
  for (auto c : bad) {
    tinternaldib dib;
    dib.ReleaseDIB();
    try {
      dib.SetupDIB(c.w, c.h, c.bc, c.colors);
      ADD_FAILURE() << c.w << "x" << c.h << "x" << c.bc;
    } catch (const EtbitmapexInvalidDIBPara& e) {
      // The text is compared exactly, so changing the message in the library breaks this test.
      EXPECT_STREQ(e.what(), "encounted error.");
    }
  }
}

// Rows round up to whole bytes and then to 4: 9 pixels of 4 bits are 36 bits, 5 bytes, stored as
// 8, so two rows take 16. The height -7 counts as 7 rows in the size and in Height, while the
// header keeps its sign.
TEST(DibStore, SetupSizesRowsToFourBytes) {
  struct {
    int w, h, bc;
    int size;
  } cases[] = {{100, 30, 24, 30 * 300}, {5, 3, 1, 12}, {9, 2, 4, 16}, {3, -7, 8, 28}, {1, 1, 24, 4}};
  for (auto c : cases) {
    tinternaldib dib;
    dib.ReleaseDIB();
    dib.SetupDIB(c.w, c.h, c.bc, 0);
    EXPECT_EQ(dib.descriptor.ImageSize, c.size);
    EXPECT_EQ(dib.Height, c.h < 0 ? -c.h : c.h);
    EXPECT_EQ(dib.descriptor.Header.biHeight, c.h);
    bytes px = pixelbytes(dib.descriptor);
    // New pixels must be zero, padding included; helpers that copy short rows depend on it.
    EXPECT_EQ(px, bytes(std::size_t(c.size), 0));
  }
}

// The header is altered directly, without a matching buffer, which works because only these two
// fields are consulted. Each RLE kind is valid with its own bit count alone.
TEST(DibStore, PixelFormatFollowsBitCountAndCompression) {
  struct {
    int bc;
    std::uint32_t comp;
    int format;  // -1: invalid
  } cases[] = {{1, 0, pf1Bit}, {4, 0, pf4Bit}, {4, 2, pf4BitRLE}, {8, 0, pf8Bit}, {8, 1, pf8BitRLE}, {24, 0, pf24Bit},
               {8, 2, -1},     {4, 1, -1},     {24, 3, -1},       {16, 0, -1},    {1, 1, -1}};
  for (auto c : cases) {
    tinternaldib dib;
    dib.descriptor.Header.biBitCount = std::uint16_t(c.bc);
    dib.descriptor.Header.biCompression = c.comp;
    if (c.format < 0)
      EXPECT_THROW(dib.GetPixelFormat(), EtbitmapexInvalidDIB);
    else
      EXPECT_EQ(dib.GetPixelFormat(), c.format);
  }
}

TEST(DibFile, SavesHeaderColoursAndPixels) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(3, 2, 8, 16);
  dib.descriptor.Colors[5] = trgbquad{1, 2, 3, 0};
  setpixels(dib, {5, 0, 5, 0, 1, 2, 3, 0});
  bytes f = savebytes(dib);
  // 118 is 14 bytes of file header, 40 of info header and 16 colours of 4 bytes. Two rows of 3
  // pixels, padded to 4, add the 8.
  ASSERT_EQ(f.size(), 118u + 8);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(f[2] | f[3] << 8, 118 + 8);
  EXPECT_EQ(f[10] | f[11] << 8, 118);
  EXPECT_EQ(f[14], 40);
  // Colour 5 lies 5 * 4 = 20 bytes into the table, which starts at 54, with blue stored first.
  EXPECT_EQ(f[54 + 20], 1);
  EXPECT_EQ(f[54 + 21], 2);
  EXPECT_EQ(f[118], 5);
  // The second row begins one stride after the first, at 118 + 4.
  EXPECT_EQ(f[122], 1);

  // Loading goes into a store that already holds an image, so this also shows that the old one is
  // replaced.
  tinternaldib back;
  loadbytes(back, f);
  EXPECT_EQ(back.Width, 3);
  EXPECT_EQ(back.Height, 2);
  EXPECT_EQ(back.descriptor.Header.biClrUsed, 16u);
  EXPECT_EQ(back.descriptor.Colors[5], (trgbquad{1, 2, 3, 0}));
  EXPECT_EQ(pixelbytes(back.descriptor), pixelbytes(dib.descriptor));
}

TEST(DibFile, IgnoresDataOffsetAndTakesPixelsAfterColours) {
  bytes body = infoheader(1, 1, 24);
  append(body, {9, 8, 7, 0});
  tinternaldib dib;
  // The stated offset lies far beyond the 58 bytes of this file, so the load could not succeed if
  // the reader went there.
  loadbytes(dib, dibfile(body, /*offset*/ 1000));
  EXPECT_EQ(pixelbytes(dib.descriptor), (bytes{9, 8, 7, 0}));
}

TEST(DibFile, DefaultsColourCountAndSkipsColoursBeyond256) {
  {
    // A colour count of 0 means the full table for the depth, here 2 entries for 1 bit.
    bytes body = infoheader(8, 1, 1);
    append(body, {0, 0, 0, 0, 255, 255, 255, 0});
    append(body, {0xA5, 0, 0, 0});
    tinternaldib dib;
    loadbytes(dib, dibfile(body));
    EXPECT_EQ(dib.descriptor.Header.biClrUsed, 2u);
    EXPECT_EQ(dib.descriptor.Colors[1], (trgbquad{255, 255, 255, 0}));
    EXPECT_EQ(dib.descriptor.Bits[0], 0xA5);
  }
  {
    // The table holds 256 entries, yet the other 44 must still be read past. Otherwise the pixels
    // would come from the entry for i = 256, whose bytes are all zero.
    bytes body = infoheader(4, 1, 8, 0, 300);
    for (int i = 0; i < 300; ++i) append(body, {std::uint8_t(i), 0, 0, 0});
    append(body, {1, 2, 3, 4});
    tinternaldib dib;
    loadbytes(dib, dibfile(body));
    EXPECT_EQ(dib.descriptor.Header.biClrUsed, 256u);
    EXPECT_EQ(dib.descriptor.Colors[255].rgbBlue, 255);
    EXPECT_EQ(pixelbytes(dib.descriptor), (bytes{1, 2, 3, 4}));
  }
}

// Each channel is shifted to the top of its byte, with the low bits left zero: 5 bits of ones give
// 31 * 8 = 248, and 6 bits give 63 * 4 = 252. Without masks, 16 bits are read as 5-5-5. Expected
// values are in blue, green, red order.
TEST(DibFile, SixteenAndThirtyTwoBitsBecomeTwentyFour) {
  struct {
    int bc;
    std::uint32_t comp;
    std::vector<std::uint32_t> masks;
    std::uint32_t pixel;
    trgbquad expect;
  } cases[] = {
      {16, 0, {}, 0x7FFF, {248, 248, 248, 0}},
      {16, 0, {}, 0x7C00, {0, 0, 248, 0}},
      {16, 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, {0, 252, 0, 0}},
      {16, 3, {0xF800, 0x07E0, 0x001F}, 0x001F, {248, 0, 0, 0}},
      {32, 0, {}, 0x00123456, {0x56, 0x34, 0x12, 0}},
      {32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00123456, {0x12, 0x34, 0x56, 0}},
      {32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0xAABBCCDD, {0xCC, 0xBB, 0xAA, 0}},
  };
  for (auto& c : cases) {
    bytes body = infoheader(1, 1, c.bc, c.comp);
    // Masks directly follow the header, red first, then green and blue. Bits outside them are
    // dropped, like the 0xDD of 0xAABBCCDD.
    for (auto m : c.masks) put32(body, m);
    // A single 16-bit pixel needs two bytes of padding to fill its row, while a 32-bit pixel fills
    // it exactly.
    if (c.bc == 16) {
      put16(body, c.pixel);
      put16(body, 0);
    } else {
      put32(body, c.pixel);
    }
    tinternaldib dib;
    loadbytes(dib, dibfile(body));
    EXPECT_EQ(dib.GetPixelFormat(), pf24Bit);
    EXPECT_EQ(dib.descriptor.Header.biCompression, BI_RGB);
    // The size is that of the converted row: 3 bytes of pixel rounded up to 4.
    EXPECT_EQ(dib.descriptor.ImageSize, 4);
    trgbquad got{dib.descriptor.Bits[0], dib.descriptor.Bits[1], dib.descriptor.Bits[2], 0};
    EXPECT_EQ(got, c.expect) << std::hex << c.pixel;
  }
}

TEST(DibFile, ThirtyTwoBitTopDownKeepsItsRowOrder) {
  bytes body = infoheader(1, -2, 32);
  put32(body, 0x00FF0000);
  put32(body, 0x000000FF);
  tinternaldib dib;
  loadbytes(dib, dibfile(body));
  // The conversion must carry over the negative height along with the row order; changing only one
  // of them would flip the picture.
  EXPECT_EQ(dib.descriptor.Header.biHeight, -2);
  EXPECT_EQ(dib.descriptor.Bits[2], 0xFF);  // first stored row: red
  EXPECT_EQ(dib.descriptor.Bits[4], 0xFF);  // second: blue
}

// Only the green mask is zero, so each mask has to be checked. A zero mask has no bits from which
// a shift could be worked out.
TEST(DibFile, RejectsZeroBitFieldMask) {
  bytes body = infoheader(1, 1, 16, 3);
  put32(body, 0xF800);
  put32(body, 0);
  put32(body, 0x1F);
  put32(body, 0);
  tinternaldib dib;
  EXPECT_THROW(loadbytes(dib, dibfile(body)), EtbitmapexInvalidDIB);
}

TEST(DibFile, CoreHeaderBecomesInfoHeader) {
  bytes body;
  // The old header is 12 bytes with 16-bit width and height and no colour count, so 8 bits imply
  // 256 colours.
  put32(body, 12);
  put16(body, 2);
  put16(body, 1);
  put16(body, 1);
  put16(body, 8);
  // These colours are 3 bytes each, without the reserved byte. Entry 200 would come out wrong if
  // they were read 4 at a time.
  for (int i = 0; i < 256; ++i) append(body, {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2)});
  append(body, {7, 200, 0, 0});
  tinternaldib dib;
  loadbytes(dib, dibfile(body));
  const auto& h = dib.descriptor.Header;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biHeight, 1);
  EXPECT_EQ(h.biClrUsed, 256u);
  EXPECT_EQ(dib.descriptor.Colors[7], (trgbquad{7, 8, 9, 0}));
  EXPECT_EQ(dib.descriptor.Colors[200], (trgbquad{200, 201, 202, 0}));
  EXPECT_EQ(pixelbytes(dib.descriptor), (bytes{7, 200, 0, 0}));
}

TEST(DibFile, BadFilesRaiseAndLeaveTheStoreAsItWas) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(2, 2, 24, 0);
  // A marker byte: it survives only if the old pixels are neither replaced nor overwritten.
  dib.descriptor.Bits[0] = 77;
  auto expectunchanged = [&] {
    EXPECT_EQ(dib.Width, 2);
    EXPECT_EQ(dib.descriptor.Header.biBitCount, 24);
    EXPECT_EQ(dib.descriptor.Bits[0], 77);
  };
  // One byte less than the 14-byte file header, so the read itself fails before the signature can
  // be judged.
  EXPECT_THROW(loadbytes(dib, bytes(13, 'B')), EReadError);
  expectunchanged();
  bytes ba = dibfile(infoheader(1, 1, 24));
  ba[1] = 'A';
  EXPECT_THROW(loadbytes(dib, ba), EtbitmapexInvalidDIBFile);
  expectunchanged();

  bytes pixels{1, 2, 3, 0};
  // The spare bytes keep the file long enough, so a rejection comes from the header values and not
  // from running out of data.
  auto withpixels = [&](bytes h) {
    append(h, pixels);
    append(h, bytes(64, 0));
    return dibfile(h);
  };
  // Only the stated size changes; the header still occupies 40 bytes. A size other than 12 or 40
  // is refused here.
  bytes odd = infoheader(1, 1, 24);
  odd[0] = 64;  // header size 64
  bytes core;
  put32(core, 12);
  put16(core, 1), put16(core, 1), put16(core, 1), put16(core, 16);
  struct {
    const char* what;
    bytes file;
  } invalid[] = {
      {"bit count 2", withpixels(infoheader(1, 1, 2))},
      {"header size 64", withpixels(odd)},
      {"width 0", withpixels(infoheader(0, 1, 24))},
      {"width -1", withpixels(infoheader(-1, 1, 24))},
      {"height 0", withpixels(infoheader(1, 0, 24))},
      {"core 16 bits", withpixels(core)},
      {"8 bits RLE4", withpixels(infoheader(1, 1, 8, BI_RLE4, 1))},
      {"24 bits RLE8", withpixels(infoheader(1, 1, 24, BI_RLE8))},
      {"24 bits bit fields", withpixels(infoheader(1, 1, 24, BI_BITFIELDS))},
      {"JPEG", withpixels(infoheader(1, 1, 24, 4))},
      {"huge", withpixels(infoheader(0x7FFFFFFF, 0x7FFFFFFF, 24))},
  };
  // In the huge case the row size alone exceeds 32 bits, so the check has to come before any size
  // is cut down or allocated.
  for (auto& c : invalid) {
    EXPECT_THROW(loadbytes(dib, c.file), EtbitmapexInvalidDIB) << c.what;
    expectunchanged();
  }
  // Pixels short of the image: the read runs past the end.
  bytes shortfile = infoheader(4, 4, 24);
  // The image needs 4 rows of 12 bytes and gets 3 bytes. Since the failure comes only while pixels
  // are read, the old image must be kept until that read has succeeded.
  append(shortfile, {1, 2, 3});
  EXPECT_THROW(loadbytes(dib, dibfile(shortfile)), EReadError);
  expectunchanged();
}

// The file really has 70 bytes but claims 20, and the image size field is 0. The amount to read
// must therefore come from width, height and depth: 2 rows of 4.
TEST(DibFile, FileSizeShortOfTheImageStillReadsEveryRow) {
  bytes body = infoheader(1, 2, 8, 0, 2);
  append(body, bytes(8, 0));
  append(body, {1, 0, 0, 0, 2, 0, 0, 0});
  tinternaldib dib;
  loadbytes(dib, dibfile(body, 0, /*filesize*/ 20));
  EXPECT_EQ(dib.descriptor.ImageSize, 8);
  EXPECT_EQ(pixelbytes(dib.descriptor), (bytes{1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(DibPacked, RoundTripsAndRejectsQuietly) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(5, 1, 4, 16);
  dib.descriptor.Colors[3] = trgbquad{10, 20, 30, 0};
  setpixels(dib, {0x12, 0x34, 0x50, 0});
  bytes packed = dib.SaveToPacked();
  // The packed form has no file header: 40 bytes of info header, 16 colours of 4 bytes and one
  // 4-byte row.
  ASSERT_EQ(packed.size(), 40u + 64 + 4);
  tinternaldib back;
  ASSERT_TRUE(back.LoadFromPacked(packed.data(), packed.size()));
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(back.descriptor.Colors[3], (trgbquad{10, 20, 30, 0}));
  EXPECT_EQ(pixelbytes(back.descriptor), pixelbytes(dib.descriptor));

  // Through a global memory block, as the clipboard holds it.
  hglobal block;
  dib.SaveToClipboardFormat(block);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->Size(), packed.size());
  tinternaldib viaclip;
  EXPECT_TRUE(viaclip.LoadFromClipboardFormat(block));
  EXPECT_EQ(pixelbytes(viaclip.descriptor), pixelbytes(dib.descriptor));
  // Saving and loading must each undo their lock on the block, or the count would stay above zero.
  EXPECT_EQ(block->LockCount(), 0);

  bytes truncated(packed.begin(), packed.end() - 1);
  bytes zerowidth = packed;
  // Bytes 4 to 7 are the width, lowest byte first. Clearing byte 4 turns 5 into 0, and 0xFF in
  // byte 7 sets the sign bit.
  zerowidth[4] = 0;
  bytes negwidth = packed;
  negwidth[7] = 0xFF;
  for (const bytes* b : {&truncated, &zerowidth, &negwidth}) {
    // Bad packed data is reported by a false result instead of an exception, and the store keeps
    // its initial image.
    tinternaldib keep;
    EXPECT_FALSE(keep.LoadFromPacked(b->data(), b->size()));
    EXPECT_EQ(keep.Width, 1);
    EXPECT_EQ(keep.descriptor.Header.biBitCount, 8);
  }
  tinternaldib none;
  EXPECT_FALSE(none.LoadFromClipboardFormat(nullptr));
}

TEST(DibPacked, BitFieldsCountTheirMasksInTheHeader) {
  // The three masks add 12 bytes, so the pixel starts at 40 + 12 = 52. Its red bits are all set,
  // giving 248 in the third byte and no green in the second.
  bytes b = infoheader(1, 1, 16, BI_BITFIELDS);
  put32(b, 0xF800), put32(b, 0x07E0), put32(b, 0x001F);
  put16(b, 0xF800), put16(b, 0);
  tinternaldib dib;
  ASSERT_TRUE(dib.LoadFromPacked(b.data(), b.size()));
  EXPECT_EQ(dib.descriptor.Bits[2], 248);
  EXPECT_EQ(dib.descriptor.Bits[1], 0);
}

}  // namespace
