// Block copies: raster operation truth tables, clipping of both rectangles,
// row formats, stretching and DIB rows with colour tables.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "surface.h"

namespace {

// Per bit: P = pattern (brush), S = source, D = destination. Each operation
// is checked against its expression on all eight combinations at once by
// using bytes 0xF0 (P), 0xCC (S), 0xAA (D).
struct tropcase {
  const char* name;
  std::uint32_t rop;
  std::uint8_t expected;  // the operation's code: its result on P=F0 S=CC D=AA
};

class rops : public ::testing::TestWithParam<tropcase> {};

TEST_P(rops, TruthTableOnEveryByteOfTheRow) {
  const tropcase& tc = GetParam();
  for (int bitcount : {32, 24}) {
    tsurface src(9, 2, bitcount, false, 0xCC), dst(9, 2, bitcount, true, 0xAA);
    tcanvas c(dst.view);
    c.Brush().setColor(rgb(0xF0, 0xF0, 0xF0));
    ASSERT_TRUE(c.BitBlt(0, 0, 9, 2, src.view, 0, 0, tc.rop));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 9; ++x)
        ASSERT_EQ(dst.at(x, y), rgb(tc.expected, tc.expected, tc.expected))
            << tc.name << " at " << x << "," << y << " (" << bitcount << " bits)";
  }
}

INSTANTIATE_TEST_SUITE_P(
    all, rops,
    ::testing::Values(tropcase{"SRCCOPY", SRCCOPY, 0xCC}, tropcase{"SRCAND", SRCAND, 0x88},
                      tropcase{"SRCPAINT", SRCPAINT, 0xEE}, tropcase{"SRCINVERT", SRCINVERT, 0x66},
                      tropcase{"SRCERASE", SRCERASE, 0x44}, tropcase{"NOTSRCCOPY", NOTSRCCOPY, 0x33},
                      tropcase{"NOTSRCERASE", NOTSRCERASE, 0x11}, tropcase{"MERGECOPY", MERGECOPY, 0xC0},
                      tropcase{"MERGEPAINT", MERGEPAINT, 0xBB}, tropcase{"PATCOPY", PATCOPY, 0xF0},
                      tropcase{"PATPAINT", PATPAINT, 0xFB}, tropcase{"PATINVERT", PATINVERT, 0x5A},
                      tropcase{"DSTINVERT", DSTINVERT, 0x55}, tropcase{"BLACKNESS", BLACKNESS, 0x00},
                      tropcase{"WHITENESS", WHITENESS, 0xFF},
                      // Codes without a fast path go through the general evaluator.
                      tropcase{"DPSao", 0x00EA02E9, 0xEA}, tropcase{"PSDPxax", 0x00B8074A, 0xB8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(blit, MaskCompositionOfTheGauge) {
  // Background, then mask (black inside the fill) by SRCAND, then the
  // colouring (black outside the fill) by SRCPAINT: fill colour inside,
  // background outside.
  const tcolor bg = rgb(192, 192, 192), fill = rgb(10, 200, 30);
  tsurface comp(4, 1), mask(4, 1), work(4, 1);
  tcanvas cc(comp.view), mc(mask.view), wc(work.view);
  cc.Brush().setColor(bg);
  cc.FillRect({0, 0, 4, 1});
  for (int x = 0; x < 4; ++x) {
    mc.setPixels(x, 0, x < 2 ? clBlack : clWhite);
    wc.setPixels(x, 0, x < 2 ? fill : clBlack);
  }
  cc.BitBlt(0, 0, 4, 1, mc, 0, 0, SRCAND);
  cc.BitBlt(0, 0, 4, 1, wc, 0, 0, SRCPAINT);
  EXPECT_EQ(comp.at(0, 0), fill);
  EXPECT_EQ(comp.at(1, 0), fill);
  EXPECT_EQ(comp.at(2, 0), bg);
  EXPECT_EQ(comp.at(3, 0), bg);
}

TEST(blit, ClipsDestinationAndSourceOnEverySide) {
  tsurface src(4, 4), dst(6, 6);
  tcanvas sc(src.view), dc(dst.view);
  sc.Brush().setColor(clWhite);
  sc.FillRect({0, 0, 4, 4});
  // Destination partly off the top left; source partly off the bottom right.
  dc.BitBlt(-2, -1, 4, 4, sc, 0, 0, SRCCOPY);
  dc.BitBlt(3, 3, 4, 4, sc, 1, 1, SRCCOPY);
  EXPECT_EQ(dst.picture(clWhite),
            "##....\n"
            "##....\n"
            "##....\n"
            "...###\n"
            "...###\n"
            "...###\n");
  // Where the source rectangle leaves the source, the destination stays.
  tsurface d2(4, 1, 32, false, 0x40);
  tcanvas d2c(d2.view);
  d2c.BitBlt(0, 0, 4, 1, sc, -2, 0, SRCCOPY);
  EXPECT_EQ(d2.at(0, 0), rgb(0x40, 0x40, 0x40));
  EXPECT_EQ(d2.at(1, 0), rgb(0x40, 0x40, 0x40));
  EXPECT_EQ(d2.at(2, 0), clWhite);
}

TEST(blit, CopyChangedWritesAndAnswersOnlyWhatDiffersWithinOriginAndClip) {
  for (bool bottomup : {false, true}) {
    SCOPED_TRACE(bottomup ? "bottom-up" : "top-down");
    tsurface src(4, 3, 32, false, 0x10), dst(10, 6, 32, bottomup, 0x20);
    tcanvas sc(src.view), dc(dst.view);
    dc.setOrigin({3, 2});
    EXPECT_EQ(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0), (trect{0, 0, 4, 3}));
    EXPECT_EQ(dst.at(3, 2), rgb(0x10, 0x10, 0x10));
    EXPECT_EQ(dst.at(6, 4), rgb(0x10, 0x10, 0x10));
    EXPECT_EQ(dst.at(7, 4), rgb(0x20, 0x20, 0x20));
    EXPECT_TRUE(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0).empty());
    // Two pixels change: the answer is the smallest rectangle holding both.
    sc.setPixels(1, 0, clRed);
    sc.setPixels(2, 2, clLime);
    EXPECT_EQ(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0), (trect{1, 0, 3, 3}));
    EXPECT_EQ(dst.at(4, 2), clRed);
    EXPECT_EQ(dst.at(5, 4), clLime);
    // Outside the clip nothing is written or answered.
    sc.setPixels(3, 2, clBlue);
    dc.setClipRect({0, 0, 3, 3});
    EXPECT_TRUE(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0).empty());
    EXPECT_EQ(dst.at(6, 4), rgb(0x10, 0x10, 0x10));
    dc.ResetClipRect();
    EXPECT_EQ(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0), (trect{3, 2, 4, 3}));
    // A destination pixel outside the copied rectangle does not count.
    dc.setPixels(4, 0, clLime);
    EXPECT_TRUE(dc.CopyChanged(0, 0, 4, 3, sc, 0, 0).empty());
    // A source rectangle leaving the source, or rows of another format: a plain copy, all of it answered.
    EXPECT_EQ(dc.CopyChanged(0, 0, 4, 3, sc, 1, 0), (trect{0, 0, 4, 3}));
    EXPECT_EQ(dst.at(3, 2), clRed);
    tsurface rgb24(4, 3, 24, false, 0x30);
    tcanvas c24(rgb24.view);
    EXPECT_EQ(dc.CopyChanged(0, 0, 4, 3, c24, 0, 0), (trect{0, 0, 4, 3}));
    EXPECT_EQ(dst.at(4, 3), rgb(0x30, 0x30, 0x30));
  }
}

TEST(blit, BetweenRowFormatsKeepsColours) {
  tsurface a(3, 2, 32, false), b(3, 2, 24, true), back(3, 2, 32, true);
  tcanvas ac(a.view), bc(b.view), backc(back.view);
  const tcolor cs[6] = {rgb(1, 2, 3), rgb(250, 0, 7), rgb(0, 128, 255), clWhite, clBlack, rgb(9, 99, 199)};
  for (int i = 0; i < 6; ++i) ac.setPixels(i % 3, i / 3, cs[i]);
  bc.BitBlt(0, 0, 3, 2, ac, 0, 0, SRCCOPY);
  backc.BitBlt(0, 0, 3, 2, bc, 0, 0, SRCCOPY);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b.at(i % 3, i / 3), cs[i]);
    EXPECT_EQ(back.at(i % 3, i / 3), cs[i]);
  }
}

TEST(blit, OverlappingCopyWithinOneCanvas) {
  tsurface s(6, 1);
  tcanvas c(s.view);
  for (int x = 0; x < 6; ++x) c.setPixels(x, 0, rgb(x * 10, 0, 0));
  c.BitBlt(1, 0, 5, 1, c, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(s.at(x, 0), rgb((x - 1) * 10, 0, 0));
}

TEST(blit, StretchPicksNearestPixelsAndMirrors) {
  tsurface src(2, 1), dst(4, 2);
  tcanvas sc(src.view), dc(dst.view);
  sc.setPixels(0, 0, clRed);
  sc.setPixels(1, 0, clBlue);
  dc.StretchBlt(0, 0, 4, 1, sc, 0, 0, 2, 1, SRCCOPY);
  dc.StretchBlt(0, 1, 4, 1, sc, 2, 0, -2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), clRed);
  EXPECT_EQ(dst.at(1, 0), clRed);
  EXPECT_EQ(dst.at(2, 0), clBlue);
  EXPECT_EQ(dst.at(3, 0), clBlue);
  EXPECT_EQ(dst.at(0, 1), clBlue);
  EXPECT_EQ(dst.at(3, 1), clRed);
}

TEST(blit, CopyRectUsesTheCopyMode) {
  tsurface src(2, 2, 32, false, 0x0F), dst(2, 2, 32, false, 0xFF);
  tcanvas sc(src.view), dc(dst.view);
  dc.setCopyMode(SRCINVERT);
  dc.CopyRect({0, 0, 2, 2}, sc, {0, 0, 2, 2});
  EXPECT_EQ(dst.at(1, 1), rgb(0xF0, 0xF0, 0xF0));
}

// A DIB of width 3 and height 2 at bitcount; pixel (x, y) counted from the
// top takes index idx[y][x] (or its colour for 24/32 bits).
struct tdib {
  tbitmapinfoheader header;
  trgbquad colors[256] = {};
  std::vector<std::uint8_t> bits;
};

tdib makedib(int bitcount, bool topdown) {
  static const int idx[2][3] = {{1, 0, 2}, {3, 1, 0}};
  static const trgbquad table[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}};
  tdib d;
  d.header.biWidth = 3;
  d.header.biHeight = topdown ? -2 : 2;
  d.header.biBitCount = std::uint16_t(bitcount);
  d.header.biClrUsed = bitcount <= 8 ? 4 : 0;
  std::memcpy(d.colors, table, sizeof table);
  const int stride = dibstride(3, bitcount);
  d.bits.assign(std::size_t(stride) * 2, 0);
  for (int y = 0; y < 2; ++y) {
    std::uint8_t* row = d.bits.data() + (topdown ? y : 1 - y) * stride;
    for (int x = 0; x < 3; ++x) {
      const int i = idx[y][x];
      switch (bitcount) {
        case 1: row[0] |= std::uint8_t((i & 1) << (7 - x)); break;
        case 4: row[x / 2] |= std::uint8_t((x & 1) ? i : i << 4); break;
        case 8: row[x] = std::uint8_t(i); break;
        default: std::memcpy(row + x * (bitcount / 8), &table[i], 3);
      }
    }
  }
  return d;
}

class dibrows : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

TEST_P(dibrows, StretchDIBitsDrawsEachFormatTopRowFirst) {
  const auto [bitcount, topdown, target] = GetParam();
  const tdib d = makedib(bitcount, topdown);
  tsurface s(3, 2, target, false);
  tcanvas c(s.view);
  ASSERT_EQ(c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.header, d.colors, DIB_RGB_COLORS, SRCCOPY), 2);
  const tcolor colour[4] = {clBlack, clRed, clBlue, clLime};
  const int idx[2][3] = {{1, 0, 2}, {3, 1, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const int i = bitcount == 1 ? idx[y][x] & 1 : idx[y][x];
      EXPECT_EQ(s.at(x, y), colour[i]) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(formats, dibrows,
                         ::testing::Combine(::testing::Values(1, 4, 8, 24, 32), ::testing::Bool(),
                                            ::testing::Values(24, 32)));

TEST(dib, BottomUpSourceRectangleCountsFromTheBottom) {
  const tdib d = makedib(24, false);
  tsurface s(3, 1);
  tcanvas c(s.view);
  // sy = 0, height 1 of a bottom-up DIB: its bottom row, i.e. the picture's row 1.
  c.StretchDIBits(0, 0, 3, 1, 0, 0, 3, 1, d.bits.data(), d.header, d.colors, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(s.at(0, 0), clLime);
  EXPECT_EQ(s.at(1, 0), clRed);
}

TEST(dib, StretchDIBitsCombinesByTheRasterOperation) {
  tdib d = makedib(24, true);
  tsurface s(3, 2, 32, false, 0xFF);
  tcanvas c(s.view);
  c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.header, d.colors, DIB_RGB_COLORS, SRCINVERT);
  EXPECT_EQ(s.at(0, 0), rgb(0, 255, 255));  // red xor white
  EXPECT_EQ(s.at(1, 0), clWhite);           // black xor white
}

TEST(dib, RefusesWhatItCannotRead) {
  tdib d = makedib(8, false);
  tsurface s(3, 2);
  tcanvas c(s.view);
  tbitmapinfoheader h = d.header;
  h.biCompression = BI_RLE8;
  EXPECT_EQ(c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), h, d.colors, DIB_RGB_COLORS, SRCCOPY), 0);
  h = d.header;
  h.biBitCount = 16;
  EXPECT_EQ(c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), h, d.colors, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.header, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(c.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.header, d.colors, DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(s.count(clBlack), 6);
}

}  // namespace
