// Pixel format conversions: expansions, masks, both colour reductions and the
// conversion chains of the store.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "surface/dibconvert.h"
#include "surface/dibrle.h"
#include "dibtestutil.h"

namespace {

// The fields follow the byte order of a 24-bit DIB, so test pixels can be written as they lie in
// memory.
struct rgbpixel {
  std::uint8_t b, g, r;
};

// A 24-bit store (bottom-up unless topdown) from pixels listed top row first.
void make24(tinternaldib& dib, int w, int h, const std::vector<rgbpixel>& px, bool topdown = false) {
  dib.ReleaseDIB();
  dib.SetupDIB(w, topdown ? -h : h, 24, 0);
  const std::int64_t stride = dibstride(w, 24);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = dib.descriptor.Bits + stride * (topdown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const rgbpixel& p = px[std::size_t(y * w + x)];
      row[3 * x] = p.b, row[3 * x + 1] = p.g, row[3 * x + 2] = p.r;
    }
  }
}

// Rows are counted as stored, not from the top. The leftmost pixel takes the highest bits: x = 3
// at one bit per pixel is bit 4 of the first byte, and an even x at four bits is the upper half. A
// 24-bit image has no indexes and must not be passed.
int indexat(const TDIBDescriptor& d, int x, int storedrow) {
  const std::uint8_t* row = d.Bits + dibstride(d.Header.biWidth, d.Header.biBitCount) * storedrow;
  switch (d.Header.biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: return row[x];
  }
}

// The pointer given along with this callback must point to an int.
void countcalls(void* counter) { ++*static_cast<int*>(counter); }

// ---- A literal, pixel-by-pixel version of the variance split, as reference.
struct refnode {
  int channel = 3;  // 0 red, 1 green, 2 blue, 3 leaf
  long double threshold = 0;
  int index = 0;
  int child[2] = {0, 0};
};
// Builds the tree by splitting the pixels over and over, then finds each pixel's palette entry by
// walking down it. One object serves one image, since nodes, palette and call count keep growing.
// The 512 nodes are enough for a depth of 8, which needs at most 2^9 - 1 = 511.
struct refsplit {
  explicit refsplit(int depth) : maxdepth(depth) {}
  int maxdepth;
  std::vector<refnode> nodes = std::vector<refnode>(512);
  int nodecount = 1;
  std::vector<trgbquad> palette;
  int calls = 0;

  static int value(const rgbpixel& p, int ch) { return ch == 0 ? p.r : ch == 1 ? p.g : p.b; }

  // Works on the half-open range from lo to hi and reorders it in place. Each place at full depth
  // counts one call, whether or not any pixels reach it, so the total is 2 to the power of
  // maxdepth.
  void split(rgbpixel* lo, rgbpixel* hi, int depth, int node) {
    // An empty range makes no palette entry but still descends, to count the calls of the leaves
    // it stands for. The node number -1 passed down is never used, because an empty range returns
    // before any node is touched.
    if (lo == hi) {
      if (depth < maxdepth) {
        split(lo, hi, depth + 1, -1);
        split(lo, hi, depth + 1, -1);
      } else {
        ++calls;
      }
      return;
    }
    long double n = static_cast<long double>(hi - lo), mean[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (rgbpixel* p = lo; p != hi; ++p)
      for (int c = 0; c < 3; ++c) mean[c] += value(*p, c), sq[c] += static_cast<long double>(value(*p, c)) * value(*p, c);
    long double var[3];
    // The variance is the mean of the squares minus the square of the mean, per channel.
    for (int c = 0; c < 3; ++c) mean[c] /= n, sq[c] /= n, var[c] = sq[c] - mean[c] * mean[c];
    if (depth == maxdepth) {
      auto rnd = [](long double v) { return std::uint8_t(std::nearbyint(v)); };
      nodes[std::size_t(node)].index = int(palette.size());
      palette.push_back(trgbquad{rnd(mean[2]), rnd(mean[1]), rnd(mean[0]), 0});
      ++calls;
      return;
    }
    // The weights 3, 4 and 2 favour green, then red, then blue. On a tie red wins over the other
    // two, and green wins over blue; another order would give other palettes.
    long double wr = 3 * var[0], wg = 4 * var[1], wb = 2 * var[2];
    int ch = (wr >= wg && wr >= wb) ? 0 : (wg >= wr && wg >= wb) ? 1 : 2;
    nodes[std::size_t(node)].channel = ch;
    nodes[std::size_t(node)].threshold = mean[ch];
    // Moves values up to the mean to the front and larger ones to the back. A value equal to the
    // mean stays low, just as in map. Afterwards i is the start of the upper part.
    rgbpixel *i = lo, *j = hi;
    for (;;) {
      while (i < j && value(*i, ch) <= mean[ch]) ++i;
      while (i < j && value(*(j - 1), ch) > mean[ch]) --j;
      if (i >= j) break;
      std::swap(*i, *(j - 1));
    }
    // The upper part goes first, so its colours get the lower palette numbers. The order of the
    // palette compared below depends on this.
    int up = nodecount++;
    nodes[std::size_t(node)].child[1] = up;
    split(i, hi, depth + 1, up);
    int low = nodecount++;
    nodes[std::size_t(node)].child[0] = low;
    split(lo, i, depth + 1, low);
  }
  int map(const rgbpixel& p) const {
    int n = 0;
    // The comparison gives 0 or 1 and so picks the child directly. Every pixel that took part in
    // the split reaches the leaf it was averaged into.
    while (nodes[std::size_t(n)].channel != 3)
      n = nodes[std::size_t(n)].child[value(p, nodes[std::size_t(n)].channel) > nodes[std::size_t(n)].threshold];
    return nodes[std::size_t(n)].index;
  }
};

// Compares palette, indexes and call count with the reference over random small images. Every
// third trial reduces to 4 bits, and every fourth uses a top-down store. The odd trials draw
// channel values from 0, 127 and 254 alone.
TEST(Reduction, HighQualityMatchesThePixelByPixelSplit) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 60; ++trial) {
    const int w = 1 + int(rng() % 23), h = 1 + int(rng() % 17);
    const int bits = trial % 3 == 0 ? 4 : 8;
    // Few distinct levels make ties and values at the threshold common.
    const int levels = trial % 2 ? 3 : 256;
    std::vector<rgbpixel> px(std::size_t(w * h));
    for (auto& p : px) {
      auto v = [&] { return std::uint8_t(levels == 256 ? rng() % 256 : (rng() % levels) * 127); };
      p = {v(), v(), v()};
    }
    tinternaldib dib;
    make24(dib, w, h, px, trial % 4 == 1);
    ownedescriptor out;
    int calls = 0;
    if (bits == 8)
      ConvertTrueColorTo8BitRGBHigh(dib.descriptor, out.d, countcalls, &calls);
    else
      ConvertTrueColorTo4BitRGBHigh(dib.descriptor, out.d, countcalls, &calls);

    // The reference takes the pixels in storage order, as the library does.
    std::vector<rgbpixel> stored;
    const std::int64_t stride = dibstride(w, 24);
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = dib.descriptor.Bits + stride * r + 3 * x;
        stored.push_back({p[0], p[1], p[2]});
      }
    refsplit ref(bits);
    // The split reorders its input, so it gets a copy; the stored order is needed again for
    // comparing pixel by pixel.
    std::vector<rgbpixel> work = stored;
    ref.split(work.data(), work.data() + work.size(), 0, 0);

    // The number of calls depends on the target depth alone, not on the colours found.
    EXPECT_EQ(calls, 1 << bits);
    EXPECT_EQ(ref.calls, 1 << bits);
    // Has to stop the test on a mismatch, since the loop below indexes both palettes with this
    // size.
    ASSERT_EQ(out.d.Header.biClrUsed, ref.palette.size()) << trial;
    EXPECT_EQ(out.d.Header.biBitCount, bits);
    EXPECT_EQ(out.d.Header.biHeight, dib.descriptor.Header.biHeight);
    for (std::size_t i = 0; i < ref.palette.size(); ++i) EXPECT_EQ(out.d.Colors[i], ref.palette[i]) << trial << " " << i;
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(indexat(out.d, x, r), ref.map(stored[std::size_t(r * w + x)])) << trial << " " << x << "," << r;
  }
}

// With one colour each split leaves its upper part empty, so a single leaf gets all twelve pixels.
// Progress must still run to its full 256 or 16 calls, or a display would stop short.
TEST(Reduction, OneColourGivesOneEntryAndStillEveryProgressCall) {
  std::vector<rgbpixel> px(12, rgbpixel{10, 200, 30});
  tinternaldib dib;
  make24(dib, 4, 3, px);
  using fn = void (*)(const TDIBDescriptor&, TDIBDescriptor&, tdibprogress, void*);
  struct {
    fn f;
    int calls;
  } cases[] = {{ConvertTrueColorTo8BitRGBHigh, 256}, {ConvertTrueColorTo8BitRGBLow, 256},
               {ConvertTrueColorTo4BitRGBHigh, 16}, {ConvertTrueColorTo4BitRGBLow, 16}};
  for (auto c : cases) {
    ownedescriptor out;
    int calls = 0;
    c.f(dib.descriptor, out.d, countcalls, &calls);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(out.d.Header.biClrUsed, 1u);
    EXPECT_EQ(out.d.Colors[0], (trgbquad{10, 200, 30, 0}));
    for (int r = 0; r < 3; ++r)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(indexat(out.d, x, r), 0);
  }
}

TEST(Reduction, BlackAndWhiteSplitsWhiteFirst) {
  std::vector<rgbpixel> px;
  for (int i = 0; i < 8; ++i) px.push_back(i % 2 ? rgbpixel{255, 255, 255} : rgbpixel{0, 0, 0});
  tinternaldib dib;
  make24(dib, 4, 2, px);
  ownedescriptor out;
  ConvertTrueColorTo8BitRGBHigh(dib.descriptor, out.d, nullptr, nullptr);
  ASSERT_EQ(out.d.Header.biClrUsed, 2u);
  EXPECT_EQ(out.d.Colors[0], (trgbquad{255, 255, 255, 0}));
  EXPECT_EQ(out.d.Colors[1], (trgbquad{0, 0, 0, 0}));
  // The store is bottom-up with two rows, so stored row 1 is the top one. Black, the lower part,
  // is entry 1.
  EXPECT_EQ(indexat(out.d, 0, 1), 1);  // top-left is black
  EXPECT_EQ(indexat(out.d, 1, 1), 0);
}

TEST(Reduction, LowQualityUsesCellMeansOfTheHistogram) {
  // Two pixels in one 5-6-5 cell (red 8..15, green 0..3, blue 0..7) average
  // within it; a third far away stays apart.
  std::vector<rgbpixel> px{{1, 1, 9}, {3, 2, 12}, {0, 0, 250}, {0, 0, 250}};
  tinternaldib dib;
  make24(dib, 2, 2, px);
  ownedescriptor out;
  ConvertTrueColorTo8BitRGBLow(dib.descriptor, out.d, nullptr, nullptr);
  ASSERT_EQ(out.d.Header.biClrUsed, 2u);
  // Upper (red 250 cell) first: red = 250 mod 8 = 2 + 248 = 250.
  EXPECT_EQ(out.d.Colors[0], (trgbquad{0, 0, 250, 0}));
  // Lower: sums red 1 + 4 = 5 div 2 = 2 -> 10; green 1 + 2 = 3 div 2 = 1; blue 1 + 3 = 4 div 2 = 2.
  EXPECT_EQ(out.d.Colors[1], (trgbquad{2, 1, 10, 0}));
  // The top row holds the two averaged pixels, and stored row 0 the two pixels of the red 250
  // cell.
  EXPECT_EQ(indexat(out.d, 0, 1), 1);
  EXPECT_EQ(indexat(out.d, 0, 0), 0);
}

TEST(Reduction, EightToFourMergesByPixelCounts) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(4, 1, 8, 256);
  for (int i = 0; i < 256; ++i) dib.descriptor.Colors[i] = trgbquad{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
  // Only two of the 256 table entries are used by pixels, and only those two may reach the new
  // palette.
  setpixels(dib, {10, 10, 10, 240});
  ownedescriptor out;
  int calls = 0;
  Convert8BitRGBTo4BitRGB(dib.descriptor, out.d, countcalls, &calls);
  EXPECT_EQ(calls, 16);
  ASSERT_EQ(out.d.Header.biClrUsed, 2u);
  EXPECT_EQ(out.d.Colors[0], (trgbquad{240, 240, 240, 0}));
  EXPECT_EQ(out.d.Colors[1], (trgbquad{10, 10, 10, 0}));
  // The indexes 1, 1, 1, 0 pack two to a byte as 0x11 and 0x10; the zeros pad the row to four
  // bytes.
  EXPECT_EQ(pixelbytes(out.d), (bytes{0x11, 0x10, 0, 0}));
}

TEST(Mask, OnlyTheExactColourBecomesOne) {
  tinternaldib dib;
  dib.ReleaseDIB();
  dib.SetupDIB(3, 1, 8, 256);
  dib.descriptor.Colors[7] = trgbquad{255, 255, 255, 0};
  // One step away from white in a single channel, to show that the match allows no tolerance.
  dib.descriptor.Colors[8] = trgbquad{254, 255, 255, 0};  // blue 254
  setpixels(dib, {7, 8, 7});
  ownedescriptor out;
  Convert8BitRGBTo1BitRGB(dib.descriptor, out.d, clWhite);
  EXPECT_EQ(out.d.Header.biClrUsed, 2u);
  EXPECT_EQ(out.d.Colors[0], (trgbquad{0, 0, 0, 0}));
  EXPECT_EQ(out.d.Colors[1], (trgbquad{255, 255, 255, 0}));
  // Pixels one and three match, giving the bits 101, which from the top of the byte is 0xA0.
  EXPECT_EQ(out.d.Bits[0], 0xA0);

  tinternaldib t;
  // Nine pixels make the row spill into a second byte: the first and third set 0xA0, the ninth
  // sets 0x80. The second pixel, with red 254, must stay clear.
  make24(t, 9, 1, {{0, 0, 255}, {0, 0, 254}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}});
  ownedescriptor m;
  ConvertTrueColorTo1BitRGB(t.descriptor, m.d, clRed);
  EXPECT_EQ(pixelbytes(m.d), (bytes{0xA0, 0x80, 0, 0}));
}

TEST(Expand, PalettesCarryOverAndIndexesStay) {
  tinternaldib one;
  one.ReleaseDIB();
  one.SetupDIB(10, 1, 1, 2);
  one.descriptor.Colors[0] = trgbquad{1, 2, 3, 0};
  one.descriptor.Colors[1] = trgbquad{4, 5, 6, 0};
  // As bits, 0xA5 and 0x40 give the ten pixels 1, 0, 1, 0, 0, 1, 0, 1, 0, 1; the remaining six
  // bits are padding.
  setpixels(one, {0xA5, 0x40});
  ownedescriptor t;
  Convert1BitRGBToTrueColor(one.descriptor, t.d);
  EXPECT_EQ(t.d.Header.biClrUsed, 2u);
  EXPECT_EQ(t.d.Colors[1], (trgbquad{4, 5, 6, 0}));
  EXPECT_EQ(t.d.Bits[0], 4);
  EXPECT_EQ(t.d.Bits[3], 1);
  // The red byte of the tenth pixel, which has index 1 and so red 6.
  EXPECT_EQ(t.d.Bits[3 * 9 + 2], 6);
  ownedescriptor f, e;
  Convert1BitRGBTo4BitRGB(one.descriptor, f.d);
  // Five bytes hold ten 4-bit indexes, and the row is padded to eight.
  EXPECT_EQ(pixelbytes(f.d), (bytes{0x10, 0x10, 0x01, 0x01, 0x01, 0, 0, 0}));
  Convert4BitRGBTo8BitRGB(f.d, e.d);
  EXPECT_EQ(bytes(e.d.Bits, e.d.Bits + 10), (bytes{1, 0, 1, 0, 0, 1, 0, 1, 0, 1}));
  // A converter refuses a source whose bit depth is not the one it is made for.
  EXPECT_THROW(Convert4BitRGBTo8BitRGB(one.descriptor, e.d), EtbitmapexBadDIBType);
}

// ---- The chains of SetPixelsFormat.

// A 4-bit store of a few wide bands, so every format (RLE too) can hold it.
void bands(tinternaldib& dib) {
  dib.ReleaseDIB();
  dib.SetupDIB(64, 4, 4, 16);
  const trgbquad colours[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  for (int i = 0; i < 4; ++i) dib.descriptor.Colors[i] = colours[i];
  // Here x counts bytes, not pixels: 32 bytes hold 64 pixels. Multiplying by 0x11 puts the same
  // index in both halves, so each band is 16 pixels wide, and each row shifts the bands by one
  // colour.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 32; ++x) dib.descriptor.Bits[32 * y + x] = std::uint8_t(0x11 * ((x / 8 + y) % 4));
}

tcolor colourat(tinternaldib& dib, int x, int y) {
  // Through a 24-bit copy, whatever the format.
  tinternaldib copy;
  copy.ReleaseDIB();
  TDIBDescriptor d = dib.descriptor;
  // Until this call d still points at the pixels of dib. It needs memory of its own, or converting
  // the copy would alter the image under test.
  CreateFileMap(std::size_t(d.ImageSize), d.FileMap, d.Bits);
  std::memcpy(d.Bits, dib.descriptor.Bits, std::size_t(d.ImageSize));
  copy.replacedescriptor(d);
  if (copy.GetPixelFormat() != pf24Bit) copy.SetPixelsFormat(pf24Bit, false, nullptr, nullptr, clWhite);
  const std::int64_t stride = dibstride(copy.Width, 24);
  // A positive height means the rows are stored from the bottom, so the top row is the last one.
  const std::int64_t row = copy.descriptor.Header.biHeight > 0 ? copy.Height - 1 - y : y;
  const std::uint8_t* p = copy.descriptor.Bits + stride * row + 3 * x;
  return rgb(p[2], p[1], p[0]);
}

// Four colours fit into each of the formats tried, so no step, not even a reduction, may change a
// pixel. The expected picture is built afresh, since the converted store no longer holds the
// original.
TEST(Chains, EveryPairKeepsThePicture) {
  const TDIBPixelFormat all[] = {pf4Bit, pf4BitRLE, pf8Bit, pf8BitRLE, pf24Bit};
  for (auto from : all) {
    for (auto to : all) {
      for (bool hq : {false, true}) {
        tinternaldib dib;
        bands(dib);
        if (from != pf4Bit) dib.SetPixelsFormat(from, hq, nullptr, nullptr, clWhite);
        ASSERT_EQ(dib.GetPixelFormat(), from);
        dib.SetPixelsFormat(to, hq, nullptr, nullptr, clWhite);
        EXPECT_EQ(dib.GetPixelFormat(), to);
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 64; x += 7) {
            tinternaldib ref;
            bands(ref);
            ASSERT_EQ(colourat(dib, x, y), colourat(ref, x, y)) << from << "->" << to << " at " << x << "," << y;
          }
      }
    }
  }
}

TEST(Chains, ToOneBitMasksTheColourFromEveryFormat) {
  const TDIBPixelFormat all[] = {pf4Bit, pf4BitRLE, pf8Bit, pf8BitRLE, pf24Bit};
  for (auto from : all) {
    tinternaldib dib;
    bands(dib);
    if (from != pf4Bit) dib.SetPixelsFormat(from, false, nullptr, nullptr, clWhite);
    dib.SetPixelsFormat(pf1Bit, false, nullptr, nullptr, clWhite);
    ASSERT_EQ(dib.GetPixelFormat(), pf1Bit);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 64; x += 5) {
        tinternaldib ref;
        bands(ref);
        // White pixels stay white and the other three colours turn black, whichever format the
        // chain started from.
        EXPECT_EQ(colourat(dib, x, y), colourat(ref, x, y) == clWhite ? clWhite : clBlack) << from;
      }
  }
}

TEST(Chains, FailingStepLeavesTheStoreAsItWas) {
  // Noise cannot be run-length encoded.
  std::mt19937 rng(1);
  std::vector<rgbpixel> px(64);
  for (auto& p : px) p = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
  tinternaldib dib;
  make24(dib, 8, 8, px);
  bytes before = pixelbytes(dib.descriptor);
  const std::uint8_t* bits = dib.descriptor.Bits;
  int calls = 0;
  EXPECT_THROW(dib.SetPixelsFormat(pf8BitRLE, true, countcalls, &calls, clWhite), EtbitmapexCompressionFailed);
  // All 256 calls arrive because the reduction to 8 bits completes; it is the encoding after it
  // that fails.
  EXPECT_EQ(calls, 256);
  EXPECT_EQ(dib.GetPixelFormat(), pf24Bit);
  // The unchanged address shows that the old pixels were never replaced, not merely restored with
  // equal bytes.
  EXPECT_EQ(dib.descriptor.Bits, bits);
  EXPECT_EQ(pixelbytes(dib.descriptor), before);
}

TEST(Chains, RleToFourBitsReducesWithSixteenCalls) {
  tinternaldib dib;
  bands(dib);
  dib.SetPixelsFormat(pf8BitRLE, false, nullptr, nullptr, clWhite);
  int calls = 0;
  dib.SetPixelsFormat(pf4Bit, false, countcalls, &calls, clWhite);
  // Sixteen calls in all, so expanding the run-length data reports no progress of its own.
  EXPECT_EQ(calls, 16);
  EXPECT_EQ(dib.GetPixelFormat(), pf4Bit);
  EXPECT_EQ(dib.descriptor.Header.biClrUsed, 4u);
}

TEST(Chains, SameFormatChangesNothing) {
  tinternaldib dib;
  bands(dib);
  const std::uint8_t* bits = dib.descriptor.Bits;
  dib.SetPixelsFormat(pf4Bit, false, nullptr, nullptr, clWhite);
  // Asking for the current format must not even move the pixels to new memory.
  EXPECT_EQ(dib.descriptor.Bits, bits);
}

}  // namespace
