// Run-length encoding and decoding of 4- and 8-bit DIBs.
#include <gtest/gtest.h>

#include <random>

#include "surface/dibrle.h"
#include "dibtestutil.h"

namespace {

// An uncompressed store of one row per entry of `rows` (bottom row first for a
// positive height).
void makeimage(tinternaldib& dib, int width, int bitcount, const std::vector<bytes>& rows, bool topdown = false) {
  // A store starts out holding a 1 x 1 image, so that one is released before SetupDIB makes
  // another in its place.
  dib.ReleaseDIB();
  int h = int(rows.size());
  // The sign of the height alone marks the row order; the rows are copied in the order given
  // either way.
  dib.SetupDIB(width, topdown ? -h : h, bitcount, bitcount == 4 ? 16 : 256);
  std::int64_t stride = dibstride(width, bitcount);
  // Each row starts at a multiple of the stride, but only the bytes supplied are copied. A shorter
  // row leaves its padding at the zeros SetupDIB put there; a row longer than the stride would
  // spill into the next.
  for (std::size_t r = 0; r < rows.size(); ++r) std::memcpy(dib.descriptor.Bits + stride * std::int64_t(r), rows[r].data(), rows[r].size());
}

// Picks the routine by bit count and hands back the code bytes, which are copied out before the
// descriptor is released on return.
bytes encode(const tinternaldib& dib) {
  ownedescriptor out;
  if (dib.descriptor.Header.biBitCount == 8)
    Convert8BitRGBTo8BitRLE(dib.descriptor, out.d);
  else
    Convert4BitRGBTo4BitRLE(dib.descriptor, out.d);
  // Compressed data has no size that follows from width and height, so the header must carry it
  // and agree with the descriptor.
  EXPECT_EQ(out.d.Header.biSizeImage, std::uint32_t(out.d.ImageSize));
  return pixelbytes(out.d);
}

// Literals need at least 3 pixels, because counts 0, 1 and 2 after a zero byte mean end of line,
// end of bitmap and delta. So {1, 2} becomes two runs of one. Literal bytes are padded to an even
// number: 3 pixels take one extra zero, 4 take none. In 4 bits whole bytes are compared: 0x11,
// 0x11, 0x10 in 5 pixels gives a run of 4, then a run clipped from 2 pixels to 1.
TEST(RleEncode, RowsEncodeAsDocumented) {
  struct {
    const char* what;
    int bitcount, width;
    bytes row;
    bytes code;  // of that row, before its end of line
  } cases[] = {
      {"run", 8, 5, {7, 7, 7, 7, 7}, {5, 7}},
      {"literal 4", 8, 4, {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4}},
      {"literal 3 padded", 8, 3, {1, 2, 3}, {0, 3, 1, 2, 3, 0}},
      {"two singles", 8, 2, {1, 2}, {1, 1, 1, 2}},
      {"single then run", 8, 3, {1, 2, 2}, {1, 1, 2, 2}},
      {"literal then run", 8, 6, {1, 2, 3, 4, 4, 4}, {0, 3, 1, 2, 3, 0, 3, 4}},
      {"4-bit run clipped", 4, 5, {0x11, 0x11, 0x10}, {4, 0x11, 1, 0x10}},
      {"4-bit literal", 4, 6, {0x12, 0x34, 0x56}, {0, 6, 0x12, 0x34, 0x56, 0}},
      {"4-bit literal clipped", 4, 5, {0x12, 0x34, 0x50}, {0, 5, 0x12, 0x34, 0x50, 0}},
      {"4-bit pair", 4, 8, {0x12, 0x34, 0x34, 0x34}, {2, 0x12, 6, 0x34}},
  };
  for (auto& c : cases) {
    // A long run first makes room for the encoding (an image a few pixels
    // wide never fits); the pattern ends the row.
    bytes row = bytes(c.bitcount == 8 ? 100 : 50, c.bitcount == 8 ? 9 : 0x99);
    // No pattern starts with pixel value 9, so the leading run stops at exactly 100 pixels and the
    // pattern's own code follows it unchanged.
    append(row, c.row);
    tinternaldib dib;
    makeimage(dib, 100 + c.width, c.bitcount, {row});
    bytes expect{100, std::uint8_t(c.bitcount == 8 ? 9 : 0x99)};
    append(expect, c.code);
    // The last row still gets its end of line (0, 0) before the end of bitmap (0, 1).
    append(expect, {0, 0, 0, 1});
    EXPECT_EQ(encode(dib), expect) << c.what;
  }
}

// The count is a single byte, so 300 equal pixels split into 255 + 45. In 4 bits runs grow by
// whole bytes of two pixels, which makes 254 the largest even count and leaves 46.
TEST(RleEncode, LongRunsAndLiteralsSplitAtTheirLimits) {
  tinternaldib dib;
  makeimage(dib, 300, 8, {bytes(300, 9)});
  EXPECT_EQ(encode(dib), (bytes{255, 9, 45, 9, 0, 0, 0, 1}));

  // 4 bits: a run is at most 127 units (254 pixels).
  makeimage(dib, 300, 4, {bytes(150, 0x33)});
  EXPECT_EQ(encode(dib), (bytes{254, 0x33, 46, 0x33, 0, 0, 0, 1}));

  // A literal of 256 distinct-neighbour pixels breaks after 255; the rest
  // of the row is a run, so the encoding fits.
  bytes row(600, 5);
  // Even places hold 0 to 127 and odd places 200, so no two neighbours match and no run can start
  // among these 256 pixels.
  for (int i = 0; i < 256; ++i) row[std::size_t(i)] = std::uint8_t(i & 1 ? 200 : i / 2);
  makeimage(dib, 600, 8, {row});
  bytes code = encode(dib);
  // Stops the test here if the code is too short, since index 257 is read below.
  ASSERT_GE(code.size(), 2u + 255 + 1);
  EXPECT_EQ(code[0], 0);
  EXPECT_EQ(code[1], 255);
  EXPECT_EQ(code[2 + 255], 0);  // padding of the odd literal
}

// The row of 2s is stored last, so it is the bottom row of a top-down image and must come first in
// the code. The output height turns positive to match, as RLE data is bottom-up.
TEST(RleEncode, TopDownSourceEncodesBottomRowFirst) {
  tinternaldib dib;
  makeimage(dib, 40, 8, {bytes(40, 1), bytes(40, 2)}, /*topdown*/ true);
  ownedescriptor out;
  Convert8BitRGBTo8BitRLE(dib.descriptor, out.d);
  EXPECT_EQ(out.d.Header.biHeight, 2);
  EXPECT_EQ(out.d.Header.biCompression, BI_RLE8);
  EXPECT_EQ(pixelbytes(out.d), (bytes{40, 2, 0, 0, 40, 1, 0, 0, 0, 1}));
}

TEST(RleEncode, RefusesEncodingsThatDoNotFit) {
  tinternaldib one;  // 1 x 1: 4 bytes of buffer, a run needs 6 free
  ownedescriptor out;
  EXPECT_THROW(Convert8BitRGBTo8BitRLE(one.descriptor, out.d), EtbitmapexCompressionFailed);
  // Neither row has a run: each would take 2 + 8 bytes and an end of line, 24 for both, against 16
  // bytes of pixels.
  tinternaldib noisy;
  makeimage(noisy, 8, 8, {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}});
  EXPECT_THROW(Convert8BitRGBTo8BitRLE(noisy.descriptor, out.d), EtbitmapexCompressionFailed);
  // Both refusals used the same output descriptor, and neither may leave a buffer behind in it.
  EXPECT_EQ(out.d.Bits, nullptr);
}

// A 24-bit store fits none of the four routines, so encoders and decoders alike must check the
// source format before they touch its pixels.
TEST(RleEncode, WrongSourceTypeIsRefused) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(4, 4, 24, 0);
  ownedescriptor out;
  EXPECT_THROW(Convert8BitRGBTo8BitRLE(dib.descriptor, out.d), EtbitmapexBadDIBType);
  EXPECT_THROW(Convert4BitRGBTo4BitRLE(dib.descriptor, out.d), EtbitmapexBadDIBType);
  EXPECT_THROW(Convert8BitRLETo8BitRGB(dib.descriptor, out.d), EtbitmapexBadDIBType);
  EXPECT_THROW(Convert4BitRLETo4BitRGB(dib.descriptor, out.d), EtbitmapexBadDIBType);
}

// An RLE store of the given shape holding `code`.
void makerle(tinternaldib& dib, int width, int height, int bitcount, const bytes& code) {
  // SetupDIB is called for the header it fills in. Its pixel buffer, sized for uncompressed rows,
  // is then released and replaced by a map exactly as long as the code, while the header fields
  // stay in use.
  dib.ReleaseDIB();
  dib.SetupDIB(width, height, bitcount, 16);
  dib.ReleaseDIB();
  CreateFileMap(code.size(), dib.descriptor.FileMap, dib.descriptor.Bits);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!code.empty()) std::memcpy(dib.descriptor.Bits, code.data(), code.size());
  // This length tells the decoder where the code ends, which the cut-short cases depend on.
  dib.descriptor.ImageSize = std::int32_t(code.size());
  dib.descriptor.Header.biCompression = bitcount == 8 ? BI_RLE8 : BI_RLE4;
}

// Counterpart of encode: the result must be marked uncompressed, with a size field of 0, which the
// format allows for BI_RGB. The real length is in ImageSize.
bytes decode(const tinternaldib& dib) {
  ownedescriptor out;
  if (dib.descriptor.Header.biBitCount == 8)
    Convert8BitRLETo8BitRGB(dib.descriptor, out.d);
  else
    Convert4BitRLETo4BitRGB(dib.descriptor, out.d);
  EXPECT_EQ(out.d.Header.biCompression, BI_RGB);
  EXPECT_EQ(out.d.Header.biSizeImage, 0u);
  return pixelbytes(out.d);
}

// Pixels the code never reaches stay zero. The 8-bit delta {0, 2, 1, 1} moves one right and one
// row on, so the 7 lands at byte 4 + 1 = 5. A 4-bit run alternates its two nibbles from its own
// start, not from the byte boundary: after one pixel of 5, four pixels of 0x12 give 5, 1, 2, 1, 2,
// stored as 0x51, 0x21, 0x20.
TEST(RleDecode, DecodesRunsAbsolutesAndDeltas) {
  struct {
    const char* what;
    int bitcount, width, height;
    bytes code;
    bytes pixels;
  } cases[] = {
      {"8 run", 8, 4, 1, {3, 9, 0, 1}, {9, 9, 9, 0}},
      {"8 absolute odd", 8, 4, 1, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {1, 2, 3, 4}},
      {"8 end of line", 8, 4, 2, {1, 5, 0, 0, 2, 6, 0, 1}, {5, 0, 0, 0, 6, 6, 0, 0}},
      {"8 delta", 8, 4, 2, {0, 2, 1, 1, 1, 7, 0, 1}, {0, 0, 0, 0, 0, 7, 0, 0}},
      {"4 run alternates", 4, 5, 1, {5, 0x12, 0, 1}, {0x12, 0x12, 0x10, 0}},
      {"4 run from an odd pixel", 4, 8, 1, {1, 0x50, 4, 0x12, 0, 1}, {0x51, 0x21, 0x20, 0}},
      {"4 run from an odd pixel to the edge", 4, 5, 1, {1, 0x50, 4, 0x12, 0, 1}, {0x51, 0x21, 0x20, 0}},
      {"4 absolute", 4, 8, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {0x12, 0x34, 0x50, 0}},
      {"4 delta to odd pixel", 4, 8, 2, {0, 2, 3, 1, 1, 0xF0, 0, 1}, {0, 0, 0, 0, 0, 0x0F, 0, 0}},
      {"end of line after last row", 8, 1, 1, {1, 4, 0, 0, 0, 1}, {4, 0, 0, 0}},
      {"data ends without end of bitmap", 8, 2, 2, {2, 3, 0, 0}, {3, 3, 0, 0, 0, 0, 0, 0}},
      {"trailing odd byte", 8, 2, 1, {2, 3, 0}, {3, 3, 0, 0}},
      {"empty data", 8, 2, 1, {}, {0, 0, 0, 0}},
      {"odd absolute without padding at the end", 8, 4, 1, {0, 3, 1, 2, 3}, {1, 2, 3, 0}},
      {"rows encoded to their stride", 8, 3, 2, {4, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1}, {7, 7, 7, 0, 1, 2, 3, 0}},
      {"4-bit row encoded to its stride", 4, 3, 1, {8, 0x12, 0, 1}, {0x12, 0x12, 0, 0}},
  };
  // Code may run on into the row padding up to the stride. In the 3-pixel, 8-bit case a run of 4
  // is accepted and its fourth pixel dropped, leaving 0 in the padding byte.
  for (auto& c : cases) {
    tinternaldib dib;
    makerle(dib, c.width, c.height, c.bitcount, c.code);
    EXPECT_EQ(decode(dib), c.pixels) << c.what;
  }
}

// Marks the limits just beyond what the decoder accepts. With width 3 the stride is 4, so a run of
// 4 passes but 5 throws; with 5 pixels of 4 bits the stride holds 8, so 9 throws. One end of line
// after the last row is allowed, while a second one, or any pixels there, is not.
TEST(RleDecode, DataThatLeavesTheImageIsInvalid) {
  struct {
    const char* what;
    int bitcount, width, height;
    bytes code;
  } cases[] = {
      {"run past the edge", 8, 4, 1, {5, 1, 0, 1}},
      {"run after the last row", 8, 4, 1, {0, 0, 1, 1, 0, 1}},
      {"second end of line past the rows", 8, 4, 1, {0, 0, 0, 0}},
      {"delta past the edge", 8, 4, 2, {0, 2, 5, 0, 0, 1}},
      {"delta past the rows", 8, 4, 2, {0, 2, 0, 3, 0, 1}},
      {"absolute past the edge", 8, 4, 1, {0, 5, 1, 2, 3, 4, 5, 0}},
      {"absolute after the rows", 8, 4, 1, {0, 2, 0, 1, 0, 3, 1, 2, 3, 0}},
      {"absolute cut short", 8, 8, 1, {0, 6, 1, 2}},
      {"delta cut short", 8, 8, 1, {0, 2, 1}},
      {"4-bit run past the stride", 4, 5, 1, {9, 0x11, 0, 1}},
      {"run past the stride", 8, 3, 1, {5, 1, 0, 1}},
      {"4-bit absolute cut short", 4, 8, 1, {0, 8, 0x12, 0x34}},
  };
  for (auto& c : cases) {
    tinternaldib dib;
    makerle(dib, c.width, c.height, c.bitcount, c.code);
    ownedescriptor out;
    if (c.bitcount == 8) {
      EXPECT_THROW(Convert8BitRLETo8BitRGB(dib.descriptor, out.d), EtbitmapexInvalidDIB) << c.what;
    } else {
      EXPECT_THROW(Convert4BitRLETo4BitRGB(dib.descriptor, out.d), EtbitmapexInvalidDIB) << c.what;
    }
    // A decoder that fails partway must not hand over a half-filled buffer.
    EXPECT_EQ(out.d.Bits, nullptr);
  }
  // A run may fill the padding pixel of an odd 4-bit row.
  tinternaldib ok;
  makerle(ok, 5, 1, 4, {6, 0x11, 0, 1});
  EXPECT_EQ(decode(ok), (bytes{0x11, 0x11, 0x11, 0}));
}

TEST(Rle, RandomImagesRoundTrip) {
  // The fixed seed gives the same images in each run, so a trial number in a failure message can
  // be reproduced.
  std::mt19937 rng(42);
  for (int trial = 0; trial < 200; ++trial) {
    const int bitcount = trial % 2 ? 4 : 8;
    const int width = 20 + int(rng() % 100), height = 1 + int(rng() % 6);
    const bool topdown = rng() % 4 == 0;
    // Rows are built at full stride with zeros, so the padding has known contents when it is
    // encoded.
    std::vector<bytes> rows(std::size_t(height), bytes(std::size_t(dibstride(width, bitcount)), 0));
    // With at most 4 colours v is 0 to 3, which fits a nibble and, times 40, a byte.
    const unsigned colours = 1 + rng() % 4;
    for (auto& r : rows) {
      for (int x = 0; x < width; ++x) {
        // Long stretches of one value, so that most images fit.
        unsigned v = (x / (1 + int(rng() % 5))) % colours;
        if (bitcount == 8) {
          r[std::size_t(x)] = std::uint8_t(v * 40);
        } else {
          std::uint8_t& b = r[std::size_t(x / 2)];
          // The even pixel is the high nibble and the odd one the low; the mask keeps the
          // neighbour already written.
          b = std::uint8_t(x % 2 ? (b & 0xF0) | v : (b & 0x0F) | (v << 4));
        }
      }
    }
    tinternaldib dib;
    makeimage(dib, width, bitcount, rows, topdown);
    ownedescriptor code;
    try {
      if (bitcount == 8)
        Convert8BitRGBTo8BitRLE(dib.descriptor, code.d);
      else
        Convert4BitRGBTo4BitRLE(dib.descriptor, code.d);
    } catch (const EtbitmapexCompressionFailed&) {
      // Being refused for size is a proper outcome for a random image. Other exceptions are not
      // caught and fail the test.
      continue;
    }
    EXPECT_LE(code.d.ImageSize, dib.descriptor.ImageSize);
    ownedescriptor back;
    if (bitcount == 8)
      Convert8BitRLETo8BitRGB(code.d, back.d);
    else
      Convert4BitRLETo4BitRGB(code.d, back.d);
    // The encoding is bottom-up: compare rows from the bottom.
    const std::int64_t stride = dibstride(width, bitcount);
    for (int y = 0; y < height; ++y) {
      // For a top-down source of height 3, y = 0 is stored row 2; a bottom-up source needs no
      // reversal.
      const std::uint8_t* orig = dib.descriptor.Bits + stride * (topdown ? height - 1 - y : y);
      const std::uint8_t* got = back.d.Bits + stride * y;
      const int bytesused = bitcount == 8 ? width : width / 2;
      ASSERT_EQ(bytes(orig, orig + bytesused), bytes(got, got + bytesused)) << trial << " row " << y;
      // An odd width leaves one pixel in the high nibble of the next byte. Width 21 compares 10
      // whole bytes, then pixel 20 alone, since the low nibble is padding.
      if (bitcount == 4 && width % 2) {
        ASSERT_EQ(orig[width / 2] & 0xF0, got[width / 2] & 0xF0);
      }
    }
  }
}

}  // namespace
