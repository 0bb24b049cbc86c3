#include "platform/os/statistics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/fake/simulatedsystem.h"
#include "platform/os/sysinfo.h"
#include "support/fixturetree.h"

namespace {

std::int64_t fakenow = 0;
std::int64_t fakeclock() { return fakenow; }
constexpr std::int64_t ms = 1'000'000;

const char* meminfo16g =
    "MemTotal:       16318480 kB\n"
    "MemFree:         5120000 kB\n"
    "MemAvailable:   11000000 kB\n"
    "Buffers:          300000 kB\n"
    "Cached:          5000000 kB\n"
    "SwapCached:            0 kB\n"
    "SwapTotal:       8388604 kB\n"
    "SwapFree:        8000000 kB\n"
    "Committed_AS:   20000000 kB\n"
    "HugePages_Total:       0\n";

class statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    fakenow = 1000 * ms;
    tree.write("meminfo", meminfo16g);
    tree.write("vmstat", "nr_free_pages 1\npgpgin 5\npswpin 7\npswpout 42\npgfault 999\npgmajfault 1234\n");
    tree.write("loadavg", "0.52 0.58 0.59 3/1234 56789\n");
    tree.write("stat", "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 100 0 100 700 100 0 0 0 0 0\nintr 1 2 3\n");
    tree.write("uptime", "12345.67 98765.43\n");
    stats = std::make_unique<tprocstatistics>(tree.root());
    stats->setclock(fakeclock);
  }
  std::int64_t counter(const char* name) {
    std::int64_t v = -999;
    return stats->readcounter(name, v) ? v : -999;
  }
  tfixturetree tree;
  std::unique_ptr<tprocstatistics> stats;
};

TEST_F(statistics, MemoryCountersAreSixtyFourBitByteCounts) {
  EXPECT_EQ(counter("VMM\\cpgFree"), 5120000LL * 1024);
  EXPECT_EQ(counter("VMM\\cpgDiskcache"), (11000000LL - 5120000) * 1024);  // free + cache = MemAvailable
  EXPECT_EQ(counter("VMM\\cpgSwapfileInUse"), (8388604LL - 8000000) * 1024);
  EXPECT_EQ(counter("VMM\\cpgSwapfile"), 8388604LL * 1024);
  EXPECT_EQ(counter("VMM\\cpgCommit"), 20000000LL * 1024);
  EXPECT_GT(counter("VMM\\cpgCommit"), 0xFFFFFFFFLL);
  EXPECT_EQ(counter("VMM\\cPageIns"), 1234);
  EXPECT_EQ(counter("VMM\\cPageOuts"), 42);
  EXPECT_EQ(counter("KERNEL\\Threads"), 1234);
  EXPECT_DOUBLE_EQ(stats->uptimeseconds(), 12345.67);
}

TEST_F(statistics, UnknownCountersDoNotExist) {
  for (const char* name : {"VMM\\cPageFaults", "VMM\\cpgcpgCommit", "KERNEL\\Nothing", "cpgFree", ""})
    EXPECT_EQ(counter(name), -999) << name;
}

TEST_F(statistics, DiskCacheIsNeverNegative) {
  tree.write("meminfo", "MemTotal: 1000 kB\nMemFree: 600 kB\nMemAvailable: 500 kB\n");
  EXPECT_EQ(counter("VMM\\cpgDiskcache"), 0);
}

TEST_F(statistics, OldKernelWithoutMemAvailableEstimatesIt) {
  tree.write("meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 200 kB\n");
  EXPECT_EQ(counter("VMM\\cpgDiskcache"), 250 * 1024);
  // No swap lines: a machine that does not say has no swap figure.
  EXPECT_EQ(counter("VMM\\cpgSwapfileInUse"), -999);
}

TEST_F(statistics, MissingOrMalformedFilesGiveNoFigures) {
  struct tcase {
    const char* file;
    const char* content;  // nullptr: the file is missing
    const char* counter;
  } cases[] = {
      {"meminfo", nullptr, "VMM\\cpgFree"},
      {"meminfo", "", "VMM\\cpgFree"},
      {"meminfo", "garbage without colons", "VMM\\cpgFree"},
      {"meminfo", "MemTotal: x kB\nMemFree: kB\n", "VMM\\cpgFree"},
      {"meminfo", "MemFree: 100 kB\n", "VMM\\cpgFree"},  // no MemTotal: cut short
      {"vmstat", nullptr, "VMM\\cPageIns"},
      {"vmstat", "pgmajfault\n", "VMM\\cPageIns"},
      {"vmstat", "pgmajfault 5\n", "VMM\\cPageOuts"},
      {"loadavg", nullptr, "KERNEL\\Threads"},
      {"loadavg", "0.5 0.5 0.5 3\n", "KERNEL\\Threads"},
      {"loadavg", "\n", "KERNEL\\Threads"},
      {"stat", nullptr, "KERNEL\\CPUUsage"},
      {"stat", "intr 1 2 3\n", "KERNEL\\CPUUsage"},
      {"stat", "cpu  1 2\n", "KERNEL\\CPUUsage"},
  };
  for (const tcase& c : cases) {
    SetUp();
    if (c.content)
      tree.write(c.file, c.content);
    else
      tree.remove(c.file);
    EXPECT_EQ(counter(c.counter), -999) << c.file << ": " << (c.content ? c.content : "(missing)");
  }
}

TEST_F(statistics, EachFileIsReadOncePerRefresh) {
  EXPECT_EQ(counter("KERNEL\\Threads"), 1234);
  tree.write("loadavg", "0.52 0.58 0.59 3/1235 56789\n");
  fakenow += 1 * ms;  // the other panels of the same tick
  EXPECT_EQ(counter("KERNEL\\Threads"), 1234);
  fakenow += 32 * ms;  // the next tick
  EXPECT_EQ(counter("KERNEL\\Threads"), 1235);
  tree.write("loadavg", "0.52 0.58 0.59 3/7 56789\n");
  stats->invalidate();
  EXPECT_EQ(counter("KERNEL\\Threads"), 7);
}

TEST_F(statistics, MemoryAndPagingFiguresAreKeptForTheirSpan) {
  const std::int64_t span = tprocstatistics::memoryspanns;  // the clock counts nanoseconds
  ASSERT_GE(span, 100 * ms);
  EXPECT_EQ(counter("VMM\\cpgFree"), 5120000LL * 1024);
  tree.write("meminfo", "MemTotal: 1000 kB\nMemFree: 1 kB\nMemAvailable: 2 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
  std::int64_t passed = 0;
  for (int tick = 1; passed + 33 * ms < span; ++tick) {
    fakenow += 33 * ms;
    passed += 33 * ms;
    EXPECT_EQ(counter("VMM\\cpgFree"), 5120000LL * 1024) << "tick " << tick;
    EXPECT_EQ(counter("VMM\\cpgDiskcache"), (11000000LL - 5120000) * 1024) << "tick " << tick;
  }
  fakenow += span - passed;  // a whole span after the first read
  EXPECT_EQ(counter("VMM\\cpgFree"), 1024);
  EXPECT_EQ(counter("VMM\\cpgDiskcache"), 1024);
  // The paging counts alike.
  EXPECT_EQ(counter("VMM\\cPageIns"), 1234);
  tree.write("vmstat", "pswpout 43\npgmajfault 1235\n");
  fakenow += span - 1 * ms;
  EXPECT_EQ(counter("VMM\\cPageIns"), 1234);
  fakenow += 1 * ms;
  EXPECT_EQ(counter("VMM\\cPageIns"), 1235);
  EXPECT_EQ(counter("VMM\\cPageOuts"), 43);
  // The 1 fps preset reads them fresh every tick.
  tree.write("meminfo", meminfo16g);
  fakenow += 1000 * ms;
  EXPECT_EQ(counter("VMM\\cpgFree"), 5120000LL * 1024);
  // A clock that went back is no reason to keep old figures.
  tree.write("meminfo", "MemTotal: 1000 kB\nMemFree: 3 kB\n");
  fakenow -= 5 * ms;
  EXPECT_EQ(counter("VMM\\cpgFree"), 3 * 1024);
}

// Read calls of this process so far, from the kernel's own count; -1 where it keeps none.
long readcalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

TEST(procstatistics, ARefreshOfTheRealMemoryFigureIsOneReadCall) {
  if (readcalls() < 0) GTEST_SKIP() << "no read counts in /proc/self/io";
  tprocstatistics stats("/proc");
  ASSERT_TRUE(stats.meminfo().valid);  // opened and read once
  // Each look at the count is a few reads of its own: measured with no refresh between.
  long a = readcalls();
  readcalls();
  long own = (readcalls() - a) / 2;
  for (int i = 0; i < 3; ++i) {
    stats.invalidate();
    long before = readcalls();
    ASSERT_TRUE(stats.meminfo().valid);
    long after = readcalls();
    EXPECT_EQ(after - before - own, 1) << "refresh " << i;
  }
}

TEST_F(statistics, MemoryStatusComesFromTheSameRead) {
  tlinuxsystem sys(tree.root(), tree.path("sys"));
  tmemorystatus m;
  ASSERT_TRUE(sys.getmemorystatus(m));
  EXPECT_EQ(m.totalphys, 16318480ULL * 1024);
  EXPECT_EQ(m.availphys, 11000000ULL * 1024);
  EXPECT_EQ(m.totalpagefile, 8388604ULL * 1024);
  EXPECT_EQ(m.availpagefile, 8000000ULL * 1024);
  tree.remove("meminfo");
  tlinuxsystem gone(tree.root(), tree.path("sys"));
  EXPECT_FALSE(gone.getmemorystatus(m));
  EXPECT_EQ(m.totalphys, 0u);
}

// One CPU sample per step: the fields written, the time passed, the load read.
struct tcpustep {
  const char* line;
  int afterms;
  int expected;
};

void runcpu(tfixturetree& tree, tprocstatistics& s, std::initializer_list<tcpustep> steps) {
  int n = 0;
  for (const tcpustep& st : steps) {
    tree.write("stat", std::string("cpu  ") + st.line + "\n");
    fakenow += st.afterms * ms;
    std::int64_t v = -1;
    bool ok = s.readcounter("KERNEL\\CPUUsage", v);
    EXPECT_TRUE(ok) << "step " << n;
    EXPECT_EQ(v, st.expected) << "step " << n << ": " << st.line;
    ++n;
  }
}

TEST_F(statistics, CpuLoadCountsIowaitAsIdle) {
  //            user nice system idle iowait irq softirq steal
  runcpu(tree, *stats,
         {{"100 0 100 700 100 0 0 0", 0, 20},     // since boot: 200 of 1000 busy
          {"150 0 150 700 200 0 0 0", 600, 50},   // 100 busy, 100 iowait
          {"150 0 150 800 300 0 0 0", 600, 0},    // only idle and iowait
          {"160 10 160 800 300 10 5 5", 600, 100}});  // irq, softirq and steal are busy
}

TEST_F(statistics, CpuLoadIsMeasuredOverHalfASecond) {
  runcpu(tree, *stats,
         {{"100 0 100 700 100 0 0 0", 0, 20},
          {"200 0 100 700 100 0 0 0", 33, 20},    // too soon: the last figure, file not read
          {"200 0 100 700 100 0 0 0", 434, 20},   // 467 ms: still too soon
          {"200 0 100 800 100 0 0 0", 33, 50}});  // 500 ms after the first: 100 busy, 100 idle
}

TEST_F(statistics, CpuCounterGoingBackwardsAddsNothing) {
  runcpu(tree, *stats,
         {{"100 0 100 700 100 0 0 0", 0, 20},
          {"50 0 100 800 100 0 0 0", 600, 0},     // user went back (a CPU went offline): idle only
          {"100 0 100 800 100 0 0 0", 600, 100}});  // counted from the new base
}

TEST_F(statistics, CpuSampleWithoutElapsedTicksKeepsTheLastFigure) {
  runcpu(tree, *stats,
         {{"100 0 100 700 100 0 0 0", 0, 20},
          {"130 0 100 770 100 0 0 0", 600, 30},
          {"130 0 100 770 100 0 0 0", 600, 30},   // frozen counters: not a made-up 0 or 100
          {"130 0 100 770 100 0 0 0", 600, 30}});
}

TEST_F(statistics, CpuFigureSurvivesAnUnreadableSample) {
  runcpu(tree, *stats, {{"100 0 100 700 100 0 0 0", 0, 20}});
  tree.remove("stat");
  fakenow += 600 * ms;
  std::int64_t v = -1;
  ASSERT_TRUE(stats->readcounter("KERNEL\\CPUUsage", v));
  EXPECT_EQ(v, 20);
}

TEST_F(statistics, CpuLoadOfCountersNearTheTopStaysExact) {
  //   user nice system idle iowait irq softirq steal, as the first sample (the load since boot)
  const tcpustep cases[] = {
      {"18446744073709551615 0 0 2 0 0 0 0", 0, 100},                      // the sum passes 2^64
      {"100 0 0 18446744073709551515 50 0 0 0", 0, 0},                      // so does the idle part
      {"4611686018427387904 0 0 4611686018427387904 0 0 0 0", 0, 50},       // busy times 100 does
      {"18446744073709551615 18446744073709551615 18446744073709551615 18446744073709551615 "
       "18446744073709551615 18446744073709551615 18446744073709551615 18446744073709551615", 0, 75},
  };
  for (const tcpustep& c : cases) {
    tprocstatistics s(tree.root());
    s.setclock(fakeclock);
    runcpu(tree, s, {c});
  }
  // The same between two samples.
  tprocstatistics s(tree.root());
  s.setclock(fakeclock);
  runcpu(tree, s,
         {{"1 0 0 1 0 0 0 0", 0, 50},
          {"18446744073709551615 0 0 9223372036854775807 9223372036854775807 0 0 1", 600, 50}});
}

TEST(registry, KeysOfTheDynamicStatistics) {
  tsimulatedsystem sys;
  sys.stats.set("KERNEL\\CPUUsage", 42);
  struct tcase {
    std::uint32_t root;
    const char* key;
    bool opens;
    const char* logged;  // what a read logs, "" for nothing
  } cases[] = {
      {HKEY_DYN_DATA, "PerfStats\\StatData", true, ""},
      {HKEY_DYN_DATA, "PerfStats\\StartStat", true, "start KERNEL\\CPUUsage"},
      {HKEY_DYN_DATA, "PerfStats\\StopStat", true, "stop KERNEL\\CPUUsage"},
      {HKEY_DYN_DATA, "PerfStats", false, ""},
      {HKEY_DYN_DATA, "perfstats\\statdata", false, ""},
      {0x80000002, "PerfStats\\StatData", false, ""},
  };
  for (const tcase& c : cases) {
    sys.stats.log.clear();
    tregistry r(c.root);
    EXPECT_EQ(r.openkey(c.key), c.opens) << c.key;
    std::int64_t v = -7;
    EXPECT_EQ(r.readbinarydata("KERNEL\\CPUUsage", v), c.opens) << c.key;
    EXPECT_EQ(v, c.opens ? 42 : -7) << c.key;
    EXPECT_EQ(sys.stats.log.empty() ? std::string() : sys.stats.log[0], c.logged) << c.key;
  }
  tregistry r;
  ASSERT_TRUE(r.openkey("PerfStats\\StatData"));
  std::int64_t v = -7;
  EXPECT_FALSE(r.readbinarydata("KERNEL\\Missing", v));
  EXPECT_EQ(v, -7);
  r.closekey();
  EXPECT_FALSE(r.isopen());
  EXPECT_FALSE(r.readbinarydata("KERNEL\\CPUUsage", v));
  sys.setversion(VER_PLATFORM_WIN32_NT, 4, 0);
  EXPECT_FALSE(r.openkey("PerfStats\\StatData"));
  sys.setversion(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
  EXPECT_TRUE(r.openkey("PerfStats\\StatData"));
}

}  // namespace
