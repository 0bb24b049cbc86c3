/*
 * Checks the small helpers the gauges rely on: packing font styles into an integer and back,
 * reading depth and work area from the current screen, and running posted work. The screen and the
 * loop are fakes that a test creates before calling a helper.
 */
#include "gauge/displayhelpers.h"

#include <gtest/gtest.h>

#include "platform/fake/fakescreen.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/eventloop.h"

namespace {

TEST(fontstyleinteger, EachFlagHasItsOwnHexDigit) {
  struct {
    tfontstyles style;
    std::int32_t value;
  } cases[] = {
      {0, 0},
      {fsBold, 0x1},
      {fsItalic, 0x10},
      {fsUnderline, 0x100},
      {fsStrikeOut, 0x1000},
      {fsBold | fsUnderline, 257},
      {fsBold | fsItalic | fsUnderline | fsStrikeOut, 0x1111},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styletointeger(c.style), c.value) << c.value;
    EXPECT_EQ(integertostyle(c.value), c.style) << c.value;
  }
}

TEST(fontstyleinteger, OtherBitsAreIgnored) {
  EXPECT_EQ(integertostyle(2), 0u);
  EXPECT_EQ(integertostyle(0xE), 0u);
  // The value is 0x2233; only the lowest bit of each hex digit counts, which leaves 0x0011, bold
  // and italic.
  EXPECT_EQ(integertostyle(0x11 | 0x2222), tfontstyles(fsBold | fsItalic));
  EXPECT_EQ(integertostyle(-1), tfontstyles(fsBold | fsItalic | fsUnderline | fsStrikeOut));
}

TEST(screenhelpers, DepthAndWorkAreaComeFromTheScreenEachTime) {
  tfakescreen screen;
  screen.depth = 8;
  screen.area = {0, 24, 1024, 740};
  EXPECT_EQ(getscreenbitsperpixel(), 8);
  EXPECT_EQ(getworkarearight(), 1024);
  EXPECT_EQ(getworkareabottom(), 740);
  screen.depth = 32;
  // The left edge of 100 shows that the helper returns the right edge, 1920, and not the width,
  // 1820.
  screen.area = {100, 0, 1920, 1050};
  EXPECT_EQ(getscreenbitsperpixel(), 32);
  EXPECT_EQ(getworkarearight(), 1920);
  EXPECT_EQ(getworkareabottom(), 1050);
}

TEST(processmessageshelper, RunsWhatWaitsAndReturns) {
  tmanualloop loop;
  int ran = 0;
  eventloop().post([&] {
    ++ran;
    eventloop().post([&] { ++ran; });
  });
  processmessages();
  // Work posted by running work may run in this call or the next, so only the first run is certain
  // here.
  EXPECT_GE(ran, 1);
  processmessages();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(loop.pendingcount(), 0u);
}

}  // namespace
