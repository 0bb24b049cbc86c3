// Text through the real fonts: substitution, sizes, extents against what is
// drawn, opaque and clear backgrounds, styles and Japanese text.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "surface.h"

namespace {

// The box of pixels that differ from bg; empty when none.
trect inkbox(const tsurface& s, tcolor bg) {
  trect r{s.view.width, s.view.height, 0, 0};
  for (int y = 0; y < s.view.height; ++y)
    for (int x = 0; x < s.view.width; ++x)
      if (s.at(x, y) != bg) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.empty() ? trect{} : r;
}

TEST(font, FormNamesAreServedByTheSubstituteFaces) {
  tfont arial, gothic, other;
  arial.setName("Arial");
  gothic.setName("ＭＳ Ｐゴシック");
  EXPECT_EQ(arial.FaceFamily(), "Liberation Sans");
  EXPECT_NE(arial.FaceFile().find("LiberationSans-Regular"), std::string::npos);
  EXPECT_EQ(gothic.FaceFamily(), "IPAPGothic");
  EXPECT_EQ(other.FaceFamily(), "IPAPGothic");  // the default font
  arial.setStyle(fsBold);
  EXPECT_NE(arial.FaceFile().find("LiberationSans-Bold"), std::string::npos);
}

// Assigning keeps a resolved face only where the assigned font resolves to the same one.
TEST(font, AnAssignedFontServesItsOwnFace) {
  tfont drawn;
  drawn.setName("Arial");
  ASSERT_EQ(drawn.FaceFamily(), "Liberation Sans");
  tfont arial, gothic, bold;
  arial.setName("Arial");
  arial.setColor(clRed);
  gothic.setName("ＭＳ Ｐゴシック");
  bold.setName("Arial");
  bold.setStyle(fsBold);
  drawn.Assign(arial);
  EXPECT_EQ(drawn.FaceFamily(), "Liberation Sans");
  EXPECT_EQ(drawn.Color(), clRed);
  drawn.Assign(bold);
  EXPECT_NE(drawn.FaceFile().find("LiberationSans-Bold"), std::string::npos);
  drawn.Assign(gothic);
  EXPECT_EQ(drawn.FaceFamily(), "IPAPGothic");
  drawn.Assign(arial);
  EXPECT_NE(drawn.FaceFile().find("LiberationSans-Regular"), std::string::npos);
}

TEST(font, SizeAndHeightAtNinetySixDpi) {
  tfont f;
  EXPECT_EQ(f.Size(), 9);
  EXPECT_EQ(f.Height(), -12);
  f.setSize(7);
  EXPECT_EQ(f.Height(), -9);
  f.setHeight(-16);
  EXPECT_EQ(f.Size(), 12);
  f.setHeight(20);  // a cell height (positive) gives a negative size
  EXPECT_EQ(f.Size(), -15);
}

TEST(font, CellHeightFollowsTheHeightsMeaning) {
  tcanvas c;
  c.Font().setName("Arial");
  c.Font().setHeight(-12);  // em of 12: Arial's cell is 1.15 em
  const ttextmetric m = c.GetTextMetrics();
  EXPECT_EQ(m.tmAscent + m.tmDescent, m.tmHeight);
  EXPECT_EQ(c.TextHeight("x"), m.tmHeight);
  EXPECT_GE(m.tmHeight, 13);
  EXPECT_LE(m.tmHeight, 15);
  EXPECT_EQ(m.tmInternalLeading, m.tmHeight - 12);
  c.Font().setHeight(20);  // the cell itself
  EXPECT_EQ(c.TextHeight("x"), 20);
}

TEST(text, ExtentGrowsWithTheTextAndIsAdditive) {
  tcanvas c;
  c.Font().setName("Arial");
  c.Font().setSize(9);
  EXPECT_EQ(c.TextWidth(""), 0);
  const int a = c.TextWidth("12"), b = c.TextWidth("345 %");
  EXPECT_GT(a, 0);
  EXPECT_EQ(c.TextWidth("12345 %"), a + b);
  EXPECT_GT(c.TextWidth("WWW"), c.TextWidth("iii"));
  c.Font().setSize(18);
  EXPECT_GT(c.TextWidth("12"), a);
}

struct tfacecase {
  const char* name;
  const char* text;
};

class drawn : public ::testing::TestWithParam<tfacecase> {};

TEST_P(drawn, InkLiesWithinTheExtent) {
  tsurface s(200, 40, 32, false, 0xFF);
  tcanvas c(s.view);
  c.Font().setName(GetParam().name);
  c.Font().setSize(9);
  c.Font().setColor(clBlack);
  c.Brush().setStyle(bsClear);
  c.TextOut(10, 5, GetParam().text);
  const tsize ext = c.TextExtent(GetParam().text);
  const trect ink = inkbox(s, clWhite);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10 - 1);
  EXPECT_LE(ink.right, 10 + ext.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + ext.cy);
  // The ink covers most of the advance: the measure is of this drawing.
  EXPECT_GT(ink.width(), ext.cx * 7 / 10);
  EXPECT_EQ(c.PenPos(), (tpoint{10 + ext.cx, 5}));
}

INSTANTIATE_TEST_SUITE_P(faces, drawn,
                         ::testing::Values(tfacecase{"Arial", "CPU 100%"}, tfacecase{"Arial", "1,234,567 KB"},
                                           tfacecase{"ＭＳ Ｐゴシック", "空きメモリ"},
                                           tfacecase{"ＭＳ Ｐゴシック", "Free 12%"}));

TEST(text, JapaneseInAFaceWithoutItFallsBackToGothic) {
  tsurface s(100, 30, 32, false, 0xFF);
  tcanvas c(s.view);
  c.Font().setName("Arial");
  c.Font().setColor(clBlack);
  c.Brush().setStyle(bsClear);
  c.TextOut(2, 2, "経過");
  const trect ink = inkbox(s, clWhite);
  EXPECT_GE(ink.width(), 15);  // two full-width characters, not empty boxes
  EXPECT_GT(s.count(clBlack), 20);
  EXPECT_GE(c.TextWidth("経過"), 2 * 10);
}

TEST(text, OpaqueBrushFillsTheCellClearBrushLeavesTheBackground) {
  tsurface s(120, 30, 24, true, 0x00);
  tcanvas c(s.view);
  c.Font().setName("Arial");
  c.Font().setColor(clWhite);
  c.Brush().setColor(clBlue);
  c.TextOut(5, 5, "Value");
  const tsize ext = c.TextExtent("Value");
  // The whole cell is blue or glyph; nothing outside it changed.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 5 && x < 5 + ext.cx && y >= 5 && y < 5 + ext.cy;
      if (!inside) {
        ASSERT_EQ(s.at(x, y), clBlack) << x << "," << y;
      }
    }
  EXPECT_EQ(s.at(5, 5), clBlue);
  EXPECT_EQ(s.at(5 + ext.cx - 1, 5 + ext.cy - 1), clBlue);
  int lit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) lit += getrvalue(s.at(x, y)) > 128;
  EXPECT_GT(lit, 20);

  tsurface t(120, 30, 24, true, 0x00);
  tcanvas d(t.view);
  d.Font().setName("Arial");
  d.Font().setColor(clWhite);
  d.Brush().setStyle(bsClear);
  d.TextOut(5, 5, "Value");
  EXPECT_EQ(t.count(clBlue), 0);
  EXPECT_EQ(t.at(5, 5), clBlack);
  EXPECT_EQ(t.count(clWhite), s.count(clWhite));  // the same glyphs
}

TEST(text, GlyphsBlendTheTextColourOverTheBackground) {
  tsurface s(60, 30, 32, false, 0x00);
  tcanvas c(s.view);
  c.Font().setName("Arial");
  c.Font().setColor(clRed);
  c.Brush().setStyle(bsClear);
  c.TextOut(2, 2, "O");
  bool partial = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const tcolor p = s.at(x, y);
      ASSERT_EQ(getgvalue(p), 0);
      ASSERT_EQ(getbvalue(p), 0);
      partial |= getrvalue(p) > 0 && getrvalue(p) < 255;
    }
  EXPECT_TRUE(partial);  // anti-aliased edges
}

// 32-bit rows are blended a whole pixel at a time, 24-bit rows a channel at a
// time: over the same varied background both give every pixel alike. Ink is
// opaque: the fourth byte of a 32-bit pixel (how see-through it is) goes toward
// 0 by the glyph's coverage, read from the same text in white over black.
TEST(text, ThirtyTwoAndTwentyFourBitRowsBlendAlike) {
  tsurface s32(90, 24, 32, false), s24(90, 24, 24, true);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 90; ++x) {
      const tcolor bg = rgb(x * 2 + 10, 255 - y * 9, (x * y) % 256);
      for (tsurface* s : {&s32, &s24}) {
        std::uint8_t* p = s->view.row(y) + x * (s->view.bitcount / 8);
        p[0] = std::uint8_t(getbvalue(bg));
        p[1] = std::uint8_t(getgvalue(bg));
        p[2] = std::uint8_t(getrvalue(bg));
        if (s->view.bitcount == 32) p[3] = std::uint8_t(x + y);
      }
    }
  tsurface coverage(90, 24, 32, false, 0x00);
  {
    tcanvas c(coverage.view);
    c.Font().setName("Arial");
    c.Font().setHeight(-15);
    c.Font().setColor(clWhite);
    c.Brush().setStyle(bsClear);
    c.TextOut(2, 2, "12,345KB gjq");
  }
  for (tcolor colour : {clBlack, clWhite, tcolor(rgb(200, 30, 120))}) {
    SCOPED_TRACE(colour);
    std::vector<std::uint8_t> before;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 90; ++x) before.push_back(s32.view.row(y)[x * 4 + 3]);
    for (tsurface* s : {&s32, &s24}) {
      tcanvas c(s->view);
      c.Font().setName("Arial");
      c.Font().setHeight(-15);
      c.Font().setColor(colour);
      c.Brush().setStyle(bsClear);
      c.TextOut(2, 2, "12,345KB gjq");
    }
    int inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 90; ++x) {
        ASSERT_EQ(s32.at(x, y), s24.at(x, y)) << x << "," << y;
        const int a = getrvalue(coverage.at(x, y)), t = before[std::size_t(y) * 90 + std::size_t(x)] * (255 - a) + 128;
        // Within one: where two glyphs' cells overlap each is blended in turn, rounded each time.
        ASSERT_NEAR(s32.view.row(y)[x * 4 + 3], (t + (t >> 8)) >> 8, 1) << x << "," << y;
        inked += s32.at(x, y) == colour;
      }
    EXPECT_GT(inked, 20);
  }
}

// Over a wholly see-through pixel (black, fourth byte 255) white ink leaves a
// pixel whose colour is its opacity: colour and see-through byte add up to 255.
TEST(text, InkOverASeeThroughPixelIsAsOpaqueAsItsCoverage) {
  tsurface s(90, 50, 32, false, 0x00);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 90; ++x) s.view.row(y)[x * 4 + 3] = 0xFF;
  tcanvas c(s.view);
  c.Font().setName("Arial");
  c.Font().setHeight(-36);
  c.Font().setColor(clWhite);
  c.Brush().setStyle(bsClear);
  c.TextOut(2, 2, "Og");
  int partial = 0, opaque = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 90; ++x) {
      const std::uint8_t* p = s.view.row(y) + x * 4;
      ASSERT_EQ(p[0] + p[3], 255) << x << "," << y;
      partial += p[3] > 0 && p[3] < 255;
      opaque += p[3] == 0;
    }
  EXPECT_GT(partial, 5);
  EXPECT_GT(opaque, 5);
}

TEST(text, UnderlineAndStrikeOutSpanTheText) {
  tsurface plain(80, 30, 32, false, 0xFF), lined(80, 30, 32, false, 0xFF);
  tcanvas a(plain.view), b(lined.view);
  for (tcanvas* c : {&a, &b}) {
    c->Font().setName("Arial");
    c->Font().setColor(clBlack);
    c->Brush().setStyle(bsClear);
  }
  b.Font().setStyle(fsUnderline | fsStrikeOut);
  a.TextOut(3, 3, "abc");
  b.TextOut(3, 3, "abc");
  const int w = a.TextWidth("abc");
  int fullrows = 0;
  for (int y = 0; y < 30; ++y) {
    bool full = true;
    for (int x = 3; x < 3 + w; ++x) full &= lined.at(x, y) == clBlack;
    fullrows += full;
    EXPECT_EQ(lined.at(3 + w, y), clWhite);
  }
  EXPECT_GE(fullrows, 2);
  EXPECT_GT(lined.count(clBlack), plain.count(clBlack));
}

TEST(text, BoldIsWiderOrDarker) {
  tsurface r(80, 30, 32, false, 0xFF), g(80, 30, 32, false, 0xFF);
  tcanvas a(r.view), b(g.view);
  for (tcanvas* c : {&a, &b}) {
    c->Font().setName("ＭＳ Ｐゴシック");  // no bold face: emboldened
    c->Font().setColor(clBlack);
    c->Brush().setStyle(bsClear);
  }
  b.Font().setStyle(fsBold);
  a.TextOut(2, 2, "メモリ");
  b.TextOut(2, 2, "メモリ");
  long inka = 0, inkb = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      inka += 255 - getrvalue(r.at(x, y));
      inkb += 255 - getrvalue(g.at(x, y));
    }
  EXPECT_GT(inkb, inka * 11 / 10);
}

TEST(text, TextRectClipsToItsRectangle) {
  tsurface s(80, 30, 32, false, 0x00);
  tcanvas c(s.view);
  c.Font().setName("Arial");
  c.Font().setColor(clWhite);
  c.Brush().setColor(clNavy);
  c.TextRect({10, 5, 20, 15}, 0, 0, "WWWWWWWW");
  const trect ink = inkbox(s, clBlack);
  EXPECT_EQ(ink, (trect{10, 5, 20, 15}));
}

// Every pixel where two texts drawn at one place differ lies in what TextChange names,
// for upright, bold and slanted faces whose glyphs overhang their neighbours.
TEST(text, TextChangeHoldsEveryPixelTheTwoTextsDifferIn) {
  struct {
    const char* before;
    const char* after;
    bool kept;  // the pens stay together
  } table[] = {{"1,234,567KB", "1,234,568KB", true}, {"1,234,567KB", "1,239,999KB", true},
               {"98%", "99%", true},                  {"Wait.", "Wait.", true},
               {"1,234KB", "12,345KB", false},        {"CPU", "Busy", false},
               {"12", "1", false},                    {"空きメモリ", "空きメモリ", true}};
  for (tfontstyles style : {tfontstyles(0), tfontstyles(fsBold), tfontstyles(fsItalic | fsBold)})
    for (const auto& row : table) {
      SCOPED_TRACE(std::string(row.before) + " -> " + row.after + " style " + std::to_string(int(style)));
      auto draw = [&](const char* text) {
        auto s = std::make_unique<tsurface>(120, 30, 32, false, 0xFF);
        tcanvas c(s->view);
        c.Font().setName("Arial");
        c.Font().setStyle(style);
        c.Font().setColor(clBlack);
        c.Brush().setStyle(bsClear);
        c.TextOut(20, 6, text);
        return s;
      };
      tsurface probe(1, 1);
      tcanvas measure(probe.view);
      measure.Font().setName("Arial");
      measure.Font().setStyle(style);
      const std::optional<trect> change = measure.TextChange(20, 6, row.before, row.after);
      ASSERT_EQ(change.has_value(), row.kept);
      if (!change) continue;
      auto a = draw(row.before), b = draw(row.after);
      int differing = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
          if (a->at(x, y) != b->at(x, y)) {
            ++differing;
            EXPECT_TRUE(change->contains(x, y)) << x << "," << y;
          }
      if (std::string(row.before) == row.after) {
        EXPECT_TRUE(change->empty());
      } else {
        EXPECT_GT(differing, 0);
        // One digit's cell, not the whole figure.
        EXPECT_LT(change->width(), measure.TextWidth(row.after));
      }
    }
}

// At a size where a few glyphs fill a strike's budget, the glyphs compared are
// dropped while the change is measured: it must not read them afterwards.
TEST(text, TextChangeOfGlyphsThatOutgrowTheirStrike) {
  tsurface probe(1, 1);
  tcanvas c(probe.view);
  c.Font().setName("ＭＳ Ｐゴシック");
  c.Font().setHeight(-1000);
  const std::string before = "一二三四五六七八九十", after = "十九八七六五四三二一";
  const std::optional<trect> change = c.TextChange(0, 0, before, after);
  ASSERT_TRUE(change.has_value());  // a full-width face: the pens stay together
  EXPECT_GE(change->width(), c.TextWidth(before) * 9 / 10);
}

}  // namespace
