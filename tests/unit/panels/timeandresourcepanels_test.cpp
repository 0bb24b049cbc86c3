/*
 * Checks the text a panel makes from the system's tick count, and the gauges of free system, GDI
 * and user resources that depend on a loadable library. Tests set the simulated tick count or
 * resource figures, then call Paint or UpdateReading and compare what the panel shows. Both groups
 * use the same fixture under two alias names, which only gives them separate suite names.
 */
#include "panels/freegdiresourcepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/freeuserresourcepanel.h"
#include "panels/passedtimepanel.h"
#include "panelfixture.h"

namespace {

using passedtime = panelfixture;

TEST_F(passedtime, HoursMinutesSecondsWithBlinkingSeparators) {
  auto* p = loadedpanel<tcounted<TPassedTimePanel>>("passedtimepanel");
  EXPECT_EQ(p->Max(), 900);
  // Milliseconds are cut to whole seconds, and Signal picks colons or blanks. 1'624'000 is 1624 s,
  // or 27 min 4 s; the largest tick is 4,294,967 s, or 1193 h 2 min 47 s, so the hours are not
  // limited to two digits.
  struct tcase {
    std::uint32_t tick;
    bool signal;
    const char* text;
  } cases[] = {
      {59'000, false, "0 00 59"}, {59'999, true, "0:00:59"}, {1'624'000, false, "0 27 04"},
      {3'600'000, true, "1:00:00"}, {3'600'000, false, "1 00 00"},
      {0xFFFFFFFFu, true, "1193:02:47"}, {0, true, "0:00:00"},  // the tick count wraps to 0
  };
  for (auto c : cases) {
    sys.tickcount = c.tick;
    p->Signal = c.signal;
    p->Paint();
    EXPECT_EQ(p->Value(), c.text) << c.tick;
  }
  sys.tickcount = 5'000;
  p->UpdateReading();
  // Taken as a base after the reading at 5 s, because the loop above has painted too.
  int paints = p->paints;
  sys.tickcount = 5'999;  // same second: no repaint
  p->UpdateReading();
  EXPECT_EQ(p->paints, paints);
  sys.tickcount = 6'000;
  p->UpdateReading();
  EXPECT_EQ(p->paints, paints + 1);
}

TEST_F(passedtime, MaxStaysAt900AfterLoadingWithAutoAdjust) {
  // Built without loading so that MaxAutoAdjust is already set when endloading runs.
  auto* p = newpanel<TPassedTimePanel>("passedtimepanel");
  p->MaxAutoAdjust = true;
  p->endloading();
  EXPECT_EQ(p->Max(), 900);
}

using resources = panelfixture;

TEST_F(resources, NoResourceMeterHere) {
  auto* s = loadedpanel<tfreesystemresourcepanel>("freesystemresourcepanel");
  s->Paint();
  EXPECT_FALSE(s->SourceAvailable);
  EXPECT_EQ(s->Value(), "Unknown");
  EXPECT_FALSE(s->GaugeVisible());
  EXPECT_EQ(s->Title(), "System");
}

TEST_F(resources, ThresholdsAndTitles) {
  // Must be set before the panels are made, as each takes its reference to the library by the time
  // it is loaded.
  sys.resourcelibrary = true;
  auto* s = loadedpanel<tfreesystemresourcepanel>("freesystemresourcepanel");
  auto* g = loadedpanel<tfreegdiresourcepanel>("freegdiresourcepanel");
  auto* u = loadedpanel<tfreeuserresourcepanel>("freeuserresourcepanel");
  EXPECT_EQ(sys.resourcereferences, 3);  // each panel its own reference
  EXPECT_EQ(g->Title(), "GDI");
  EXPECT_EQ(u->Title(), "User");
  struct tcase {
    int free;
    bool red;
  } cases[] = {{21, false}, {20, true}, {0, true}, {100, false}};
  // The alarm starts at 20 percent and includes it; 100 after 0 checks that it clears again.
  for (auto c : cases) {
    sys.freeresources[GFSR_GDIRESOURCES] = c.free;
    g->UpdateReading();
    EXPECT_EQ(g->Value(), std::to_string(c.free) + "%");
    EXPECT_EQ(g->Alarm, c.red) << c.free;
    EXPECT_EQ(g->TitleColor(), c.red ? clRed : clGreen);
    EXPECT_TRUE(g->GaugeVisible());
  }
  s->Paint();
  EXPECT_EQ(s->Position(), 80);
  u->Paint();
  EXPECT_EQ(u->Position(), 60);
  delete s;
  delete g;
  delete u;
  EXPECT_EQ(sys.resourcereferences, 0);
}

TEST_F(resources, ALibraryWithoutTheEntryOrNtIsNoSource) {
  sys.resourcelibrary = true;
  // The library can be loaded but lacks the function, which must count as no source at all.
  sys.resourceentry = false;
  auto* s = loadedpanel<tfreesystemresourcepanel>("freesystemresourcepanel");
  s->Paint();
  EXPECT_EQ(s->Value(), "Unknown");
  sys.resourceentry = true;
  sys.setversion(VER_PLATFORM_WIN32_NT, 4, 0);
  // The first panel may have loaded the library already, so only a change from this count matters.
  int loads = sys.resourceloads;
  auto* n = loadedpanel<tfreeuserresourcepanel>("freeuserresourcepanel");
  n->Paint();
  EXPECT_EQ(sys.resourceloads, loads);  // never loaded on NT
  EXPECT_EQ(n->Value(), "Unknown");
  EXPECT_EQ(n->TitleColor(), clGreen);
}

}  // namespace
