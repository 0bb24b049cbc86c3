/*
 * Runs the window search against a fake window system that each test fills with captions,
 * visibility and owners. A search returns the handle of the topmost match as a 64-bit number, or
 * -1 when nothing matches.
 */
#include "util/windowseeker.h"

#include <gtest/gtest.h>

#include "platform/fake/fakewindowsystem.h"

namespace {

class seeker : public ::testing::Test {
 protected:
  tfakewindowsystem ws;
  twindowseeker s;
};

TEST_F(seeker, FindsTheFirstVisibleUnownedMatch) {
  ws.createwindow("Winamp", false);
  hwnd song = ws.createwindow("1. Song - Winamp");
  ws.createwindow("Notepad");  // topmost, created last
  EXPECT_EQ(s.search("Winamp", twindowseeker::contains, -1), std::int64_t(song));
  // Topmost first: a second match above the first wins.
  hwnd above = ws.createwindow("Winamp 2.x");
  EXPECT_EQ(s.search("Winamp", twindowseeker::contains, -1), std::int64_t(above));
}

// Kind 1 compares the text with the first n bytes of the caption, kind 2 with the last n:
// "xWinamp" fails because its first three bytes are "xWi". Kinds 3 and 255 match nothing, even an
// identical caption.
TEST_F(seeker, KindsOfCaptionTest) {
  struct tcase {
    const char* caption;
    const char* text;
    std::uint8_t kind;
    std::int32_t n;
    bool found;
  } cases[] = {
      {"Winamp 2.x", "Win", 1, 3, true},
      {"Winamp", "mp", 2, 2, true},
      {"Winamp", "Winamp", 3, -1, false},
      {"Winamp", "Winamp", 255, 6, false},
      {"Winamp", "winamp", 0, -1, false},  // byte for byte
      {"Win", "Win", 1, 10, true},         // shorter caption compared whole
      {"Win", "Wi", 1, 10, false},
      {"xWinamp", "Win", 1, 3, false},
      {"Winamp", "Win", 2, 3, false},
      {"", "", 0, -1, true},
  };
  for (const tcase& c : cases) {
    // The seeker is given no window system, yet must find the window in this newer fake; a fresh
    // one per case leaves no earlier captions to match.
    tfakewindowsystem local;
    hwnd w = local.createwindow(c.caption);
    EXPECT_EQ(s.search(c.text, c.kind, c.n), c.found ? std::int64_t(w) : -1)
        << c.caption << " / " << c.text << " kind " << int(c.kind);
  }
}

TEST_F(seeker, FiltersCanBeLifted) {
  hwnd owner = ws.createwindow("main");
  hwnd hidden = ws.createwindow("Winamp", false);
  EXPECT_EQ(s.search("Winamp", 0, -1), -1);
  s.visibleonly = false;
  EXPECT_EQ(s.search("Winamp", 0, -1), std::int64_t(hidden));
  // visibleonly stays off, so the hidden window would still match and mask the owner check.
  ws.destroywindow(hidden);
  hwnd owned = ws.createwindow("Winamp", true, owner);
  EXPECT_EQ(s.search("Winamp", 0, -1), -1);
  s.unownedonly = false;
  EXPECT_EQ(s.search("Winamp", 0, -1), std::int64_t(owned));
}

TEST_F(seeker, NoWindowsAtAll) { EXPECT_EQ(s.search("Winamp", 0, -1), -1); }

TEST_F(seeker, CaptionsAreReadUpTo255Bytes) {
  ws.createwindow(std::string(255, 'a') + "Winamp");
  EXPECT_EQ(s.search("Winamp", 0, -1), -1);
  // 249 + 6 is exactly 255, so the whole word is still read.
  hwnd w = ws.createwindow(std::string(249, 'a') + "Winamp");
  EXPECT_EQ(s.search("Winamp", 0, -1), std::int64_t(w));
}

}  // namespace
