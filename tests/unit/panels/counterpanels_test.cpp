/*
 * Checks two panels fed by system counters: one shows the sum of page-ins and page-outs, the other
 * the number of threads. The page fault panel also keeps a mark, an earlier count with its tick,
 * and turns red when the count rises too far above it or falls below it. The tests set fake
 * counters, let a panel read them and compare what it shows or how often it paints.
 */
#include "panels/pagefaultcountpanel.h"
#include "panels/threadcountpanel.h"
#include "panelfixture.h"

namespace {

class counters : public panelfixture {
 protected:
  void setfaults(std::int64_t ins, std::int64_t outs = 0) {
    sys.stats.set("VMM\\cPageIns", ins);
    sys.stats.set("VMM\\cPageOuts", outs);
  }
};

TEST_F(counters, PageFaultTexts) {
  auto* p = loadedpanel<tpagefaultcountpanel>("pagefaultcountpanel");
  // From ten million on the text is in units of 1024, cut down: 10000000 / 1024 = 9765.6 gives
  // 9,765K. In the last case 2147483647 + 10 wraps to -2147483639, and adding 2147483647 leaves 8.
  struct tcase {
    std::int64_t ins, outs;
    const char* text;
  } cases[] = {
      {46000, 466, "46,466"},
      {9999999, 0, "9,999,999"},
      {10000000, 0, "9,765K"},
      {1999999000, 1000, "1,953,125K"},
      {0, 0, "0"},
      {0x7FFFFFFF, 10, "8"},  // the sum wraps negative and has 2^31 - 1 added
  };
  for (auto c : cases) {
    setfaults(c.ins, c.outs);
    p->Paint();
    EXPECT_EQ(p->Value(), c.text) << c.ins << "+" << c.outs;
  }
  sys.stats.remove("VMM\\cPageOuts");
  p->Paint();
  EXPECT_EQ(p->Value(), "Unknown");
  EXPECT_FALSE(p->Alarm);
}

TEST_F(counters, PageFaultMarksAboutOnceASecond) {
  sys.tickcount = 5000;
  setfaults(100);
  auto* p = loadedpanel<tcounted<tpagefaultcountpanel>>("pagefaultcountpanel");
  p->UpdateReading();  // sets the first mark at the current count
  sys.advance(1001);
  p->UpdateReading();
  EXPECT_EQ(p->MarkPosition, 100);
  EXPECT_EQ(p->MarkTick, 6001);
  // The mark stands at tick 6001. The first three steps come 33, 66 and 99 ms after it, the fourth
  // 1099 ms after it: there the mark moves to 109 before the comparison, so the difference is 0.
  // In the last step 50 lies 59 below the mark.
  struct tstep {
    int afterms;
    std::int64_t count;
    bool red;
    int markposition;
  } steps[] = {
      {33, 108, false, 100},  // 8 since the mark: normal
      {33, 109, true, 100},   // 9: red
      {33, 109, true, 100},   // stays red (and keeps painting) until a later mark
      {1000, 109, false, 109},  // the mark catches up
      {33, 50, true, 109},    // a count that went down is red too
  };
  for (auto s : steps) {
    sys.advance(s.afterms);
    setfaults(s.count);
    int before = p->paints;
    p->UpdateReading();
    EXPECT_EQ(p->Alarm, s.red) << s.count;
    EXPECT_EQ(p->MarkPosition, s.markposition) << s.count;
    EXPECT_EQ(p->TitleColor(), s.red ? clRed : p->ChosenTitleColor());
    if (s.red) {
      EXPECT_EQ(p->paints, before + 1) << "red panels repaint";
    }
  }
}

TEST_F(counters, PageFaultMarkWhenTheTickCountPasses2To31) {
  sys.tickcount = 0x7FFFFF00u;
  setfaults(10);
  auto* p = loadedpanel<tpagefaultcountpanel>("pagefaultcountpanel");
  p->UpdateReading();
  p->MarkTick = 0x7FFFFF00;
  p->MarkPosition = 0;
  sys.tickcount = 0x80000010u;  // 272 ms later, but negative
  // As a signed number the new tick count is far below the mark, and the mark has to move to it
  // although less than a second has passed.
  p->UpdateReading();
  EXPECT_EQ(p->MarkTick, std::int32_t(0x80000010u));
  EXPECT_EQ(p->MarkPosition, 10);
}

TEST_F(counters, ThreadCount) {
  auto* t = loadedpanel<tcounted<tthreadcountpanel>>("threadcountpanel");
  struct tcase {
    std::int64_t raw;
    int position;
    const char* text;
  } cases[] = {{1234, 1234, "1234"}, {0, 0, "0"}, {-5, 2147483642, "2147483642"}};
  // A negative count has 2147483647 added: -5 becomes 2147483642.
  for (auto c : cases) {
    sys.stats.set("KERNEL\\Threads", c.raw);
    t->UpdateReading();
    EXPECT_EQ(t->Position(), c.position);
    EXPECT_EQ(t->Value(), c.text);
  }
  int paints = t->paints;
  t->UpdateReading();
  EXPECT_EQ(t->paints, paints);  // unchanged: no paint
  sys.stats.remove("KERNEL\\Threads");
  t->UpdateReading();
  EXPECT_EQ(t->Value(), "Unknown");
  EXPECT_EQ(t->TitleColor(), clGreen);
}

TEST_F(counters, OnNtBothUnknownAndNeverRed) {
  sys.setversion(VER_PLATFORM_WIN32_NT, 4, 0);
  setfaults(1000);
  sys.stats.set("KERNEL\\Threads", 10);
  auto* p = loadedpanel<tpagefaultcountpanel>("pagefaultcountpanel");
  auto* t = loadedpanel<tthreadcountpanel>("threadcountpanel");
  p->Paint();
  t->Paint();
  EXPECT_EQ(p->Value(), "Unknown");
  EXPECT_EQ(t->Value(), "Unknown");
  EXPECT_FALSE(p->Alarm);
  // The counters hold values, yet neither panel has started a source.
  EXPECT_TRUE(sys.stats.log.empty());
}

TEST_F(counters, PageFaultCountersStartedAsNamed) {
  setfaults(1);
  // Deleting the panel at once puts the stop in the log too. The name started is cPageFaults,
  // while the sum shown comes from cPageIns and cPageOuts.
  delete newpanel<tpagefaultcountpanel>("pagefaultcountpanel");
  EXPECT_EQ(sys.stats.log, (std::vector<std::string>{"start VMM\\cPageFaults", "stop VMM\\cPageFaults"}));
}

}  // namespace
