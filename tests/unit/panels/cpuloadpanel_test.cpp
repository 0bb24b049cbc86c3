/*
 * Checks the CPU load panel, whose Paint takes a reading from the fake counter, corrects and eases
 * it into Position, and derives title, value text and alarm colours from the result. While the
 * panel is visible, UpdateReading leads to a paint even if nothing changed. A reading outside 0 to
 * 100, or none at all, gives position -1, no alarm and a restart message to the family's windows.
 * The last tests cover opening and closing the source, where NT behaves differently.
 */
#include "panels/cpuloadpanel.h"

#include "panelfixture.h"

namespace {

constexpr const char* cpu = "KERNEL\\CPUUsage";

// Places Position without a paint, as the fields of a running panel stand.
struct tcpuprobe : tcpuloadpanel {
  using tcpuloadpanel::tcpuloadpanel;
  // The next Paint eases from this value.
  void place(std::int32_t position) { FPosition = position; }
};

class cpuload : public panelfixture {
 protected:
  // Paints once per reading and gives the positions shown.
  std::vector<int> run(tcpuloadpanel* p, std::initializer_list<int> readings) {
    std::vector<int> out;
    for (int r : readings) {
      sys.stats.set(cpu, r);
      p->Paint();
      out.push_back(p->Position());
    }
    return out;
  }
};

TEST_F(cpuload, CorrectedModeRescalesAboveTheIdleFloor) {
  auto* p = loadedpanel<tcpuloadpanel>("cpuloadpanel");
  p->setProcessingMode(1);
  // A reading below the floor becomes the new floor and is shown as it is, here 30 and then 20.
  // Above the floor the rest is stretched to 100: (50 - 20) * 100 / (100 - 20) = 37.5, cut to 37.
  EXPECT_EQ(run(p, {30, 20, 50}), (std::vector<int>{30, 20, 37}));
  EXPECT_EQ(p->IdleFloor, 20);
  EXPECT_EQ(p->Title(), "CPU Load (a)");
  EXPECT_EQ(run(p, {20}), (std::vector<int>{0}));  // a reading at the floor is 0
  EXPECT_EQ(run(p, {100}), (std::vector<int>{100}));
  EXPECT_EQ(p->IdleFloor, 100);  // relearnt after full load
  EXPECT_EQ(p->Title(), "CPU (a)");
  EXPECT_EQ(p->Value(), "Busy");
}

TEST_F(cpuload, EasingByTheFrameRate) {
  auto* p = loadedpanel<tcpuprobe>("cpuloadpanel");
  // The step is the distance divided by the divisor, cut toward zero: 60 / 30 = 2, 58 / 30 = 1,
  // -40 / 30 = -1. A rise moves by at least 1, so 4 reaches 5 instead of sticking below it. A fall
  // has no such minimum: at divisor 30 a position of 100 stays there for a reading of 99.
  struct tcase {
    int divisor, from, reading, to;
  } cases[] = {
      {30, 0, 60, 2},  {30, 2, 60, 3},   {30, 3, 60, 4},   {1, 0, 60, 60},
      {30, 100, 99, 100}, {1, 100, 99, 99}, {30, 5, 5, 5}, {30, 4, 5, 5},
      {30, 50, 10, 49}, {2, 50, 10, 30}, {0, 50, 10, 10},  // a divisor of 0 is taken as 1
  };
  for (const tcase& c : cases) {
    p->EasingDivisor = c.divisor;
    p->place(c.from);
    sys.stats.set(cpu, c.reading);
    p->Paint();
    EXPECT_EQ(p->Position(), c.to) << c.divisor << ": " << c.from << " toward " << c.reading;
  }
}

TEST_F(cpuload, TitlesValuesAndAlarm) {
  auto* before = newpanel<tcpuloadpanel>("early");
  sys.stats.set(cpu, 90);
  before->Paint();
  EXPECT_EQ(before->TitleColor(), clRed);  // the constructor's colour, not the alarm
  EXPECT_FALSE(before->Alarm);             // no alarm before loading completed
  auto* p = loadedpanel<tcpuloadpanel>("cpuloadpanel");
  // The alarm covers the chosen colours from 80 up; they come back at 79.
  p->setTitleColor(clNavy);
  p->setValueColor(clBlack);
  run(p, {80});
  EXPECT_TRUE(p->Alarm);
  EXPECT_EQ(p->TitleColor(), clRed);
  EXPECT_EQ(p->ValueColor(), clRed);
  EXPECT_EQ(p->Value(), "80%");
  EXPECT_EQ(p->Title(), "CPU Load");
  run(p, {79});
  EXPECT_FALSE(p->Alarm);
  EXPECT_EQ(p->TitleColor(), clNavy);
  EXPECT_EQ(p->ValueColor(), clBlack);
  run(p, {100});
  EXPECT_EQ(p->Title(), "CPU");
  EXPECT_EQ(p->Value(), "Busy");
  EXPECT_TRUE(p->Alarm);
}

TEST_F(cpuload, UnknownReadingAsksTheFamilyToRestart) {
  hwnd other = ws.createwindow("another family program");
  auto* p = loadedpanel<tcounted<tcpuloadpanel>>("cpuloadpanel");
  // Messages sent while loading would spoil the count of three below: two readings out of range
  // and one that cannot be read.
  ws.clearlog();
  for (std::int64_t bad : {-1, 101}) {
    sys.stats.set(cpu, bad);
    p->UpdateReading();
    EXPECT_EQ(p->Position(), -1);
    EXPECT_EQ(p->Value(), "Unknown");
    EXPECT_EQ(p->Title(), "CPU Load");
    EXPECT_FALSE(p->Alarm);
  }
  sys.stats.remove(cpu);  // a counter that cannot be read at all
  p->UpdateReading();
  EXPECT_EQ(p->Value(), "Unknown");
  EXPECT_EQ(ws.messagesto(other).size(), 3u);
  for (auto& m : ws.messagesto(other)) {
    EXPECT_EQ(m.call, tfakewindowsystem::sent);
    EXPECT_EQ(m.msg, FM_RESTARTSOURCES);
    EXPECT_EQ(m.wparam, 0u);
  }
  // Our own main window is among the receivers.
  EXPECT_EQ(ws.messagesto(form->Handle()).size(), 3u);
}

TEST_F(cpuload, PaintsAtEveryRefresh) {
  auto* p = loadedpanel<tcounted<tcpuloadpanel>>("cpuloadpanel");
  sys.stats.set(cpu, 10);
  p->paints = 0;
  for (int i = 0; i < 5; ++i) p->UpdateReading();
  EXPECT_EQ(p->paints, 5);
}

TEST_F(cpuload, AHiddenPanelReadsNothingAndShowsAFreshReadingWhenShownAgain) {
  auto* p = loadedpanel<tcounted<tcpuloadpanel>>("cpuloadpanel");
  sys.stats.set(cpu, 10);
  p->UpdateReading();
  p->setVisible(false);
  sys.stats.logreads = true;
  sys.stats.log.clear();
  for (int i = 0; i < 5; ++i) p->UpdateReading();
  EXPECT_TRUE(sys.stats.log.empty());
  sys.stats.set(cpu, 11);
  // Showing the panel takes the one reading by itself, with no UpdateReading call.
  p->setVisible(true);
  EXPECT_EQ(sys.stats.log, (std::vector<std::string>{"read KERNEL\\CPUUsage"}));
  EXPECT_EQ(p->Value(), "11%");
}

TEST_F(cpuload, SourceAndProfile) {
  writeprofile("cpuloadpanel", "processingmode,1\r\n");
  {
    auto* p = loadedpanel<tcpuloadpanel>("cpuloadpanel");
    EXPECT_EQ(sys.stats.openstarts(cpu), 1);
    EXPECT_EQ(p->ProcessingMode(), 1);
    EXPECT_TRUE(p->keys.isopen());
    // The restart message: stop, then start, twice in a row.
    for (int i = 0; i < 2; ++i) {
      p->StopSource();
      p->StartSource();
    }
    // The stops and starts balance; a start without its stop would leave more than one open.
    EXPECT_EQ(sys.stats.openstarts(cpu), 1);
    p->setProcessingMode(0);
    delete p;
  }
  EXPECT_EQ(sys.stats.openstarts(cpu), 0);
  EXPECT_NE(profiletext("cpuloadpanel").find("processingmode,0"), std::string::npos);
}

TEST_F(cpuload, OnNtNoKeysAndAlwaysUnknown) {
  // Set before loading, because on NT loading leaves the keys unopened.
  sys.setversion(VER_PLATFORM_WIN32_NT, 5, 0);
  sys.stats.set(cpu, 50);
  auto* p = loadedpanel<tcpuloadpanel>("cpuloadpanel");
  EXPECT_FALSE(p->keys.isopen());
  p->Paint();
  EXPECT_EQ(p->Value(), "Unknown");
  p->StopSource();  // nothing open: ignored
  p->StartSource();
  // An explicit start does open the keys object, but the key inside it stays closed, so reads
  // fail.
  EXPECT_TRUE(p->keys.isopen());
  EXPECT_FALSE(p->keys.StatDataKey->isopen());  // the keys fail to open
  std::int64_t v = 0;
  EXPECT_FALSE(p->keys.read(cpu, v));
  delete p;
  EXPECT_EQ(sys.stats.stopcount(cpu), 0);  // not stopped on NT
}

}  // namespace
