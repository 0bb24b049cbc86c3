/*
 * Runs four memory gauge panels over a simulated system and checks their positions, texts, maxima,
 * alarms, log lines and repaints. A typical test changes a byte counter, calls Paint or
 * UpdateReading, and reads the result back from the panel in kilobytes. SetUp gives each test the
 * same starting figures, so expected numbers come from there unless a test sets its own. After a
 * switch to NT the figures come from the physical and page file sizes instead of the counters.
 */
#include "panels/allocatedmemorysizepanel.h"
#include "panels/diskcachesizepanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/swapfilesizepanel.h"
#include "panels/memoryeasing.h"
#include "panelfixture.h"

namespace {

// Counters are set in bytes but panels report kilobytes, so a figure written as n * KB is expected
// back as n.
constexpr std::int64_t KB = 1024;

// Lets a test put a panel at a chosen position without a reading. The inherited constructors let
// loadedpanel build it like the plain panel, and this-> is needed because FPosition lives in a
// base that depends on T.
template <typename T>
struct tprobe : T {
  using T::T;
  void place(std::int32_t position) { this->FPosition = position; }
};

class memory : public panelfixture {
 protected:
  void SetUp() override {
    panelfixture::SetUp();
    // Total and free physical memory, then total and free page file. The NT tests rest on the
    // differences: 64 - 16 MiB is 49152 KB of memory used, 128 - 120 MiB is 8192 KB of page file
    // used.
    sys.memory = {64ull << 20, 16ull << 20, 128ull << 20, 120ull << 20};  // 64 MiB physical
    sys.stats.set("VMM\\cpgFree", 1000 * KB);
    sys.stats.set("VMM\\cpgDiskcache", 500 * KB);
    // This figure also enters the maxima of the free and allocated panels, so changing it moves
    // their expected Max.
    sys.stats.set("VMM\\cpgSwapfileInUse", 2000 * KB);
    sys.stats.set("VMM\\cpgSwapfile", 8000 * KB);
    sys.stats.set("VMM\\cpgCommit", 3000 * KB);
  }
};

TEST_F(memory, FreeEasesTowardItsTargetAndNeverPassesIt) {
  auto* p = loadedpanel<tprobe<tfreememorysizepanel>>("freememorysizepanel");
  p->EasingDivisor = 30;
  // Loading has already brought the panel to its target, so it is put back to 0 to give the easing
  // a distance to cover.
  p->place(0);
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    p->Paint();
    shown.push_back(p->Position());
  }
  // Each paint covers a thirtieth of what is left, cut to a whole number: 1000/30 = 33, then
  // 967/30 = 32 gives 65, then 935/30 = 31 gives 96.
  EXPECT_EQ(shown, (std::vector<int>{33, 65, 96}));
  // With fewer than 30 KB left the division gives 0, so the last stretch is reached only because a
  // step is never less than one.
  for (int i = 0; i < 400; ++i) {
    p->Paint();
    ASSERT_LE(p->Position(), 1000);
  }
  EXPECT_EQ(p->Position(), 1000);
  EXPECT_EQ(p->Value(), "1,000KB");
  // A quarter of physical memory plus swap in use.
  EXPECT_EQ(p->Max(), (65536 + 2000) / 4);
}

// The starting divisors make the first paints jump; the main window's measured frame rate
// (at least 1) paces them from then on.
TEST_F(memory, EasingDivisorsStartAtMinusOneAndOne) {
  auto* f = newpanel<tfreememorysizepanel>("freememorysizepanel");
  auto* a = newpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  EXPECT_EQ(f->EasingDivisor, -1);
  EXPECT_EQ(a->EasingDivisor, 1);
  // Divisors -1, 0 and 1 go straight to the target, and so does a move from or to -1, the unknown
  // position. From 990 to 1000 by 30 the step would be cut to 0 and is raised to 1; downward moves
  // mirror upward ones, 1000 - 33 = 967.
  struct {
    std::int32_t position, target, divisor, next;
  } cases[] = {{0, 1000, -1, 1000}, {0, 1000, 1, 1000}, {0, 1000, 30, 33}, {33, 1000, 30, 65},
               {1000, 0, 30, 967},  {990, 1000, 30, 991}, {1000, 1000, 30, 1000}, {5, 1000, 0, 1000},
               {-1, 1000, 30, 1000}, {1000, -1, 30, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(easetoward(c.position, c.target, c.divisor), c.next) << c.position << " to " << c.target << " by "
                                                                    << c.divisor;
}

// Position, alarms and the value stay in kilobytes; only a panel too narrow for the figure draws
// it in a bigger unit.
TEST_F(memory, KilobyteValuesHaveShorterFormsInBiggerUnits) {
  sys.stats.set("VMM\\cpgFree", 15608314 * KB);
  auto* f = loadedpanel<tfreememorysizepanel>("freememorysizepanel");
  f->Paint();
  EXPECT_EQ(f->Position(), 15608314);
  EXPECT_EQ(f->Value(), "15,608,314KB");
  // The first shorter form divides by 1024 once, 15,608,314 / 1024 = 15,242.49, and the second
  // divides again and rounds to one decimal, 14.885 to 14.9.
  EXPECT_EQ(f->ShorterValue(1), "15,242MB");
  EXPECT_EQ(f->ShorterValue(2), "14.9GB");
  EXPECT_EQ(f->ShorterValue(3), "");
  // A counter that is gone stands for a source that gives no figure, which has no shorter form
  // either.
  sys.stats.remove("VMM\\cpgFree");
  f->Paint();
  EXPECT_EQ(f->Value(), "Unknown");
  EXPECT_EQ(f->ShorterValue(1), "");
  auto* a = loadedpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  sys.stats.set("VMM\\cpgCommit", 3784052 * KB);
  a->Paint();
  EXPECT_EQ(a->Value(), "3,784,052KB");
  EXPECT_EQ(a->ShorterValue(1), "3,695MB");
  EXPECT_EQ(a->ShorterValue(2), "3.6GB");
}

TEST_F(memory, FreeJumpsAtFirstAndCountsTheCacheWhenAsked) {
  auto* p = loadedpanel<tfreememorysizepanel>("freememorysizepanel");
  p->Paint();
  EXPECT_EQ(p->Position(), 1000);  // starting divisor -1: straight to the target
  p->setContainVCache(true);
  // The setter takes effect without a Paint from the test: 1000 KB free plus 500 KB of cache.
  EXPECT_EQ(p->Position(), 1500);
  sys.setversion(VER_PLATFORM_WIN32_NT, 4, 0);
  p->Paint();
  EXPECT_EQ(p->Position(), 16384);  // available physical memory; the cache adds nothing
  // On NT the 8192 KB of used page file take the place of the swap counter in the maximum.
  EXPECT_EQ(p->Max(), (65536 + 8192) / 4);
}

TEST_F(memory, FreeRepaintsOnlyWhenTheFigureMoves) {
  auto* p = loadedpanel<tcounted<tfreememorysizepanel>>("freememorysizepanel");
  EXPECT_EQ(p->Position(), 1000);  // loading painted it once
  // The paint made while loading is dropped, so the counts below belong to UpdateReading alone.
  p->paints = 0;
  p->UpdateReading();
  p->UpdateReading();
  EXPECT_EQ(p->paints, 0);
  // The figure is compared in whole kilobytes: 1001 * 1024 - 1 bytes still cut down to 1000, and
  // one byte more gives 1001.
  sys.stats.set("VMM\\cpgFree", 1001 * KB - 1);  // same kilobyte
  p->UpdateReading();
  EXPECT_EQ(p->paints, 0);
  sys.stats.set("VMM\\cpgFree", 1001 * KB);
  p->UpdateReading();
  EXPECT_EQ(p->paints, 1);
  EXPECT_EQ(p->Position(), 1001);
}

TEST_F(memory, ContainVCacheIsKeptUnderTheComponentsName) {
  // The profile must exist before the panel is loaded, since loading is what reads it.
  writeprofile("freememorysizepanel", "freememorysizepanel_containvcache,1\r\n");
  auto* p = loadedpanel<tfreememorysizepanel>("freememorysizepanel");
  EXPECT_TRUE(p->ContainVCache());
  p->setContainVCache(false);
  delete p;
  EXPECT_NE(profiletext("freememorysizepanel").find("freememorysizepanel_containvcache,0"), std::string::npos);
}

TEST_F(memory, SwapTurnsRedAboveHalfOfPhysicalMemory) {
  auto* p = loadedpanel<tswapfilesizepanel>("swapfilesizepanel");
  // Half of 65536 KB is 32768, and exactly half is still no alarm. Going back to 100 between two
  // high figures checks that the red is taken off again.
  struct tcase {
    std::int64_t kb;
    bool red;
  } cases[] = {{32768, false}, {32769, true}, {100, false}, {40000, true}};
  for (auto c : cases) {
    sys.stats.set("VMM\\cpgSwapfileInUse", c.kb * KB);
    p->Paint();
    EXPECT_EQ(p->Alarm, c.red) << c.kb;
    EXPECT_EQ(p->TitleColor(), c.red ? clRed : p->ChosenTitleColor()) << c.kb;
    EXPECT_EQ(p->Value(), separatethousands(std::to_string(c.kb)) + "KB");
  }
}

TEST_F(memory, AllocatedOverloadIsLoggedOncePerEntry) {
  hwnd console = startlogconsole();
  auto* p = loadedpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  EXPECT_EQ(p->Position(), 3000);  // loaded at the figure, no easing
  // Counts all messages the console window has received so far, so the expected numbers below add
  // up over the rounds.
  auto lines = [&] { return ws.messagesto(console).size(); };
  struct tcase {
    std::int64_t kb;
    bool overload;
    std::size_t lines;
  } cases[] = {
      {98303, false, 0},  // 1.49 times 65536 KB
      {98304, true, 1},   // 1.5 times: red and one line
      {120000, true, 1},  // still overloaded: no second line
      {98303, false, 1},
      {98304, true, 2},   // entering again writes again
  };
  for (auto c : cases) {
    // Emptying the slot in each round also means that the text found after the loop was written in
    // the last one, by the second entry into overload.
    ws.setwindowtext(logslot, "");  // the console took the line
    sys.stats.set("VMM\\cpgCommit", c.kb * KB);
    p->Paint();
    // The starting divisor of 1 reaches the figure in a single paint, so every case can be checked
    // at once.
    EXPECT_EQ(p->Position(), int(c.kb));
    EXPECT_EQ(p->Alarm, c.overload) << c.kb;
    EXPECT_EQ(p->ValueColor(), c.overload ? clRed : p->ChosenValueColor()) << c.kb;
    EXPECT_EQ(lines(), c.lines) << c.kb;
  }
  EXPECT_EQ(ws.getwindowtext(logslot), "{Allocated Memory Size Panel} - Overload.");
  // The whole of physical memory plus swap in use, where the free panel takes a quarter of it.
  EXPECT_EQ(p->Max(), 65536 + 2000);
}

TEST_F(memory, AllocatedKeepsEasingWhileTheFigureHolds) {
  auto* p = loadedpanel<tcounted<tallocatedmemorysizepanel>>("allocatedmemorysizepanel");
  p->EasingDivisor = 30;
  sys.stats.set("VMM\\cpgCommit", 6000 * KB);
  p->paints = 0;
  // The counter no longer changes here, but the position still lags behind it, so each reading has
  // to paint. A check on the figure alone would leave the gauge stuck halfway.
  for (int i = 0; i < 5; ++i) p->UpdateReading();
  EXPECT_EQ(p->paints, 5);
  // Thirtieths of the remaining 3000, 2900, 2804, 2711 and 2621, each cut to a whole number.
  EXPECT_EQ(p->Position(), 3000 + 100 + 96 + 93 + 90 + 87);
}

TEST_F(memory, UnknownTexts) {
  for (const char* c : {"VMM\\cpgFree", "VMM\\cpgDiskcache", "VMM\\cpgSwapfileInUse", "VMM\\cpgCommit"})
    sys.stats.remove(c);
  auto* f = loadedpanel<tfreememorysizepanel>("freememorysizepanel");
  auto* d = loadedpanel<tdiskcachesizepanel>("diskcachesizepanel");
  auto* s = loadedpanel<tswapfilesizepanel>("swapfilesizepanel");
  auto* a = loadedpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  // The list type is spelled out because the four pointers have different types and a plain brace
  // list could not be deduced.
  for (tgaugepanel* p : std::initializer_list<tgaugepanel*>{f, d, s, a}) p->Paint();
  EXPECT_EQ(f->Value(), "Unknown");
  EXPECT_EQ(d->Value(), "Unknown");
  EXPECT_EQ(s->Value(), "Unknown");
  // The allocated panel's text ends in a full stop, unlike the other three.
  EXPECT_EQ(a->Value(), "Unknown.");
  EXPECT_FALSE(a->Alarm);
  EXPECT_FALSE(s->Alarm);
  // An unknown figure is shown at once, not eased toward.
  f->EasingDivisor = 30;
  sys.stats.set("VMM\\cpgFree", 900 * KB);
  f->Paint();
  EXPECT_EQ(f->Position(), 900);
  sys.stats.remove("VMM\\cpgFree");
  f->Paint();
  EXPECT_EQ(f->Value(), "Unknown");
}

TEST_F(memory, DiskCacheAndNtSources) {
  auto* d = loadedpanel<tdiskcachesizepanel>("diskcachesizepanel");
  auto* s = loadedpanel<tswapfilesizepanel>("swapfilesizepanel");
  auto* a = loadedpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  d->Paint();
  EXPECT_EQ(d->Value(), "500KB");
  sys.setversion(VER_PLATFORM_WIN32_NT, 4, 0);
  d->Paint();
  s->Paint();
  a->Paint();
  // On NT the disk cache panel has no source, so it shows the unknown position -1 although its
  // counter is still set.
  EXPECT_EQ(d->Value(), "Unknown");
  EXPECT_EQ(d->Position(), -1);
  EXPECT_EQ(s->Position(), 8192);   // used page file
  EXPECT_EQ(a->Position(), 49152);  // used physical memory
}

TEST_F(memory, CountersStartedAndStoppedAsNamed) {
  // Both panels write to one log, so the order of creation fixes the order of the expected
  // entries.
  auto* a = newpanel<tallocatedmemorysizepanel>("allocatedmemorysizepanel");
  auto* f = newpanel<tfreememorysizepanel>("freememorysizepanel");
  EXPECT_EQ(sys.stats.log, (std::vector<std::string>{"start VMM\\cpgSwapfileInUse", "start VMM\\cpgSwapfile",
                                                     "start VMM\\cpgcpgCommit", "start VMM\\cpgFree",
                                                     "start VMM\\cpgDiskcache"}));
  sys.stats.log.clear();
  // The free panel stops its counters in the reverse of the order it started them, while the
  // allocated panel stops them in the same order.
  delete f;
  delete a;
  EXPECT_EQ(sys.stats.log, (std::vector<std::string>{"stop VMM\\cpgDiskcache", "stop VMM\\cpgFree",
                                                     "stop VMM\\cpgSwapfileInUse", "stop VMM\\cpgSwapfile",
                                                     "stop VMM\\cpgcpgCommit"}));
}

// No swap in use is a figure like any other, not an unknown one.
TEST_F(memory, NoSwapInUseShowsZeroKilobytes) {
  auto* p = loadedpanel<tswapfilesizepanel>("swapfilesizepanel");
  // Both figures cut down to 0 KB, which must stay apart from -1, the unknown position.
  for (std::int64_t bytes : {std::int64_t(0), std::int64_t(1023)}) {
    sys.stats.set("VMM\\cpgSwapfileInUse", bytes);
    p->Paint();
    EXPECT_EQ(p->Position(), 0) << bytes;
    EXPECT_EQ(p->Value(), "0KB") << bytes;
    EXPECT_FALSE(p->Alarm) << bytes;
  }
}

// The alarm paints red, but the profile keeps the colours the user chose.
TEST_F(memory, AnAlarmDoesNotReachTheProfile) {
  auto* p = loadedpanel<tswapfilesizepanel>("swapfilesizepanel");
  p->Hibernation = true;
  p->setTitleColor(clNavy);
  p->setValueColor(clLime);
  sys.stats.set("VMM\\cpgSwapfileInUse", 40000 * KB);  // above half of physical memory
  p->Paint();
  // Without the alarm the chosen colours would be in use anyway and the checks on the profile
  // would prove nothing.
  ASSERT_TRUE(p->Alarm);
  EXPECT_EQ(p->TitleColor(), clRed);
  EXPECT_EQ(p->ValueColor(), clRed);
  delete p;
  const std::string text = profiletext("swapfilesizepanel");
  EXPECT_NE(text.find("titlecolor," + std::to_string(clNavy) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("valuecolor," + std::to_string(clLime) + "\r\n"), std::string::npos) << text;
  // Both titlecolor and valuecolor end in this text, so one search rules out red in either.
  EXPECT_EQ(text.find("color," + std::to_string(clRed) + "\r\n"), std::string::npos) << text;
}

}  // namespace
