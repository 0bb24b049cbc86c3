// The cost of the figures: one refresh of the six fast panels with their
// /proc reads, and each /proc read alone.
#include <benchmark/benchmark.h>

#include "panels/allocatedmemorysizepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/diskcachesizepanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/pagefaultcountpanel.h"
#include "panels/swapfilesizepanel.h"
#include "panels/threadcountpanel.h"
#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"

namespace {

// The strip's clock: each refresh 33 ms after the last, as at 30 frames a second.
std::int64_t now = 0;
std::int64_t clock() { return now; }

// The six fast panels as the main window's fast timer refreshes them. The
// panels are not loaded, so Paint samples and sets the texts but draws nothing:
// what is measured is the sampling.
void BM_FastPanelsRefresh(benchmark::State& state) {
  tlinuxsystem sys;
  sys.procstatistics().setclock(clock);
  tsysteminfo* before = setsysteminfo(&sys);
  {
    tcpuloadpanel cpu(nullptr);
    tpagefaultcountpanel faults(nullptr);
    tallocatedmemorysizepanel allocated(nullptr);
    tswapfilesizepanel swap(nullptr);
    tfreememorysizepanel free(nullptr);
    tdiskcachesizepanel cache(nullptr);
    cpu.EasingDivisor = free.EasingDivisor = allocated.EasingDivisor = 30;
    for (auto _ : state) {
      now += 33'333'333;
      cpu.UpdateReading();
      faults.UpdateReading();
      allocated.UpdateReading();
      swap.UpdateReading();
      free.UpdateReading();
      cache.UpdateReading();
      benchmark::DoNotOptimize(cpu.Position() + free.Position());
    }
  }
  setsysteminfo(before);
}
BENCHMARK(BM_FastPanelsRefresh)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The slow panels' sampling once a second (threads, battery).
void BM_SlowPanelsRefresh(benchmark::State& state) {
  tlinuxsystem sys;
  sys.procstatistics().setclock(clock);
  tsysteminfo* before = setsysteminfo(&sys);
  {
    tthreadcountpanel threads(nullptr);
    tbatteryrestpanel battery(nullptr);
    for (auto _ : state) {
      now += 1'000'000'000;
      threads.UpdateReading();
      battery.UpdateReading();
    }
  }
  setsysteminfo(before);
}
BENCHMARK(BM_SlowPanelsRefresh)->Unit(benchmark::kMicrosecond);

template <typename F>
void readeach(benchmark::State& state, F read) {
  tprocstatistics s;
  for (auto _ : state) {
    s.invalidate();
    read(s);
  }
}

void BM_ReadMeminfo(benchmark::State& state) {
  readeach(state, [](tprocstatistics& s) { benchmark::DoNotOptimize(s.meminfo().free); });
}
void BM_ReadVmstat(benchmark::State& state) {
  readeach(state, [](tprocstatistics& s) { benchmark::DoNotOptimize(s.vmstat().pgmajfault); });
}
void BM_ReadStat(benchmark::State& state) {
  readeach(state, [](tprocstatistics& s) { benchmark::DoNotOptimize(s.cpuusage()); });
}
void BM_ReadLoadavg(benchmark::State& state) {
  readeach(state, [](tprocstatistics& s) { benchmark::DoNotOptimize(s.loadavg().entities); });
}
// A counter served from the read of the same refresh.
void BM_CachedCounter(benchmark::State& state) {
  tprocstatistics s;
  s.setclock(clock);
  std::int64_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.readcounter("VMM\\cpgFree", v));
}
void BM_PowerStatus(benchmark::State& state) {
  tlinuxsystem sys;
  tpowerstatus p;
  for (auto _ : state) benchmark::DoNotOptimize(sys.getpowerstatus(p));
}
void BM_TickCount(benchmark::State& state) {
  tlinuxsystem sys;
  for (auto _ : state) benchmark::DoNotOptimize(sys.gettickcount());
}
BENCHMARK(BM_ReadMeminfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadVmstat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLoadavg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedCounter);
BENCHMARK(BM_PowerStatus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickCount);

}  // namespace
