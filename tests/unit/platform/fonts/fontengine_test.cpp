#include "platform/fonts/fontengine.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"

namespace {

// A font of a size no other test asks for, so that each is a new strike.
tfont sized(int height) {
  tfont f;
  f.setName("Arial");
  f.setHeight(-1000 - height);
  return f;
}

TEST(fontengine, StrikesNoFontHoldsAreBounded) {
  const std::size_t before = draw::cachedstrikecount();
  for (int i = 0; i < 200; ++i) (void)sized(i).strike();
  EXPECT_LE(draw::cachedstrikecount(), before + draw::maxidlestrikes);
  EXPECT_GE(draw::cachedstrikecount(), draw::maxidlestrikes);
}

TEST(fontengine, AHeldStrikeStaysTheOneFoundWhateverElseIsAskedFor) {
  // The value font every frame draws with: its strike is never rebuilt.
  tbitmap b;
  b.setSize(80, 20);
  tcanvas& c = b.Canvas();
  c.Font().setName("Arial");
  c.Font().setSize(7);
  c.TextOut(0, 0, "1,234K");
  const tfontstrike* held = &c.Font().strike();
  for (int i = 0; i < 100; ++i) (void)sized(300 + i).strike();
  EXPECT_EQ(draw::findstrike("Arial", c.Font().Height(), 0).get(), held);
  EXPECT_EQ(&c.Font().strike(), held);
  c.TextOut(0, 0, "5,678K");  // still draws from the same glyphs
  EXPECT_EQ(&c.Font().strike(), held);
}

TEST(fontengine, StrikesHeldByFontsAreKeptBeyondTheBound) {
  std::vector<tfont> held;
  for (int i = 0; i < int(draw::maxidlestrikes) * 2; ++i) held.push_back(sized(500 + i));
  std::vector<const tfontstrike*> strikes;
  for (const tfont& f : held) strikes.push_back(&f.strike());
  for (int i = 0; i < 50; ++i) (void)sized(700 + i).strike();
  for (std::size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(draw::findstrike("Arial", held[i].Height(), 0).get(), strikes[i]) << i;
}

TEST(fontengine, ARecentlyAskedIdleStrikeOutlivesOlderOnes) {
  const auto kept = draw::findstrike("Arial", -900, 0).get();
  for (int i = 0; i < int(draw::maxidlestrikes) * 3; ++i) {
    (void)sized(800 + i).strike();
    // Asked again now and then, it stays among the most recent.
    if (i % 4 == 0) {
      EXPECT_EQ(draw::findstrike("Arial", -900, 0).get(), kept) << i;
    }
  }
}

}  // namespace

namespace {

int textheight(int fontheight, int scale = 1) {
  tbitmap b;
  b.setSize(40, 40);
  b.Canvas().Font().setName("Arial");
  b.Canvas().Font().setHeight(fontheight);
  b.Canvas().Font().setScale(scale);
  b.Canvas().TextOut(0, 0, "W");
  return b.Canvas().TextHeight("W");
}

TEST(fontengine, AnAbsurdHeightDrawsAtTheLargestSize) {
  // A profile may ask for any height; a letter at 25600 pixels would take 600 MB.
  const int largest = textheight(-1024);
  EXPECT_GT(largest, 1000);
  for (int height : {-25600, -2000000000, INT_MIN}) EXPECT_EQ(textheight(height), largest) << height;
  // A positive height is the cell.
  for (int height : {1025, 25600, 30000, INT_MAX}) EXPECT_EQ(textheight(height), 1024) << height;
  // Scaled for a screen of many dots per inch, past the range of int.
  EXPECT_EQ(textheight(INT_MIN, 3), largest);
  EXPECT_EQ(textheight(INT_MAX / 2, 3), 1024);
}

TEST(fontengine, AStrikeKeepsItsGlyphsWithinItsBudget) {
  tfont f;
  f.setName("ＭＳ Ｐゴシック");
  f.setHeight(-400);
  const tfontstrike& s = f.strike();
  int advances = 0;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 200; ++cp) advances += s.glyph(cp).advance;
  EXPECT_GT(advances, 200 * 300);  // every glyph rendered at its size
  EXPECT_LE(s.glyphbytes, draw::maxglyphbytes);
  EXPECT_GT(s.glyphbytes, 0u);
}

}  // namespace
