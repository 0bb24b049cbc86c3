/*
 * Checks that tremotesystem, fed with an exporter's text, gives the figures the local readers get
 * from /proc and sysfs. One machine state is written in both forms, by writeproc and exportertext
 * for memory, load and paging, and as files and by exporterpower for power supplies; then the
 * answers of the two sides are compared. Load and uptime depend on time, so their tests run on
 * fakenow, which is moved by hand. Further tests feed the remote side alone to pin down load,
 * uptime and the loss of all figures after a bad response.
 */
#include "platform/os/remotesystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"
#include "support/fixturetree.h"

namespace {

// Nanoseconds, shared by the whole file: SetUp puts it back so that no test starts from the time
// another one left.
std::int64_t fakenow = 0;
std::int64_t fakeclock() { return fakenow; }
constexpr std::int64_t ms = 1'000'000;

// One machine's state, written both as /proc files and as its exporter's text.
struct tmachine {
  // The order is that of memorykeys, and both writers rely on it: index 2 is MemAvailable, 5 and 6
  // are the swap figures.
  std::uint64_t kb[8];  // MemTotal MemFree MemAvailable Buffers Cached SwapTotal SwapFree Committed_AS
  std::uint64_t pgmajfault, pswpin, pswpout;
  std::uint64_t cpu[2][8];  // two CPUs: user nice system idle iowait irq softirq steal (ticks)
  std::uint64_t threads;
  // When false, both writers leave the lines out altogether instead of writing 0, so the readers
  // meet a missing figure.
  bool hasavailable = true, hasswap = true;
};

constexpr const char* memorykeys[8] = {"MemTotal", "MemFree", "MemAvailable", "Buffers",
                                       "Cached",   "SwapTotal", "SwapFree",   "Committed_AS"};
constexpr const char* modes[8] = {"user", "nice", "system", "idle", "iowait", "irq", "softirq", "steal"};

void writeproc(const tfixturetree& tree, const tmachine& m) {
  std::string meminfo;
  for (int i = 0; i < 8; ++i) {
    if ((i == 2 && !m.hasavailable) || ((i == 5 || i == 6) && !m.hasswap)) continue;
    meminfo += std::string(memorykeys[i]) + ":   " + std::to_string(m.kb[i]) + " kB\n";
  }
  tree.write("meminfo", meminfo);
  tree.write("vmstat", "pgpgin 1\npswpin " + std::to_string(m.pswpin) + "\npswpout " + std::to_string(m.pswpout) +
                           "\npgfault 9\npgmajfault " + std::to_string(m.pgmajfault) + "\n");
  // The thread count is the part after the slash in the fourth field.
  tree.write("loadavg", "0.50 0.40 0.30 2/" + std::to_string(m.threads) + " 999\n");
  std::string stat = "cpu ";
  // The proc side gets the two CPUs already added up, while the exporter's text lists them one by
  // one, so the remote side has to do the adding itself.
  for (int f = 0; f < 8; ++f) stat += " " + std::to_string(m.cpu[0][f] + m.cpu[1][f]);
  stat += " 0 0\n";
  tree.write("stat", stat);
}

// As the exporter writes it: bytes and seconds in Go's float texts.
std::string exportertext(const tmachine& m) {
  char buf[128];
  std::string t = "# HELP node_memory_MemFree_bytes Memory information field MemFree_bytes.\n";
  for (int i = 0; i < 8; ++i) {
    if ((i == 2 && !m.hasavailable) || ((i == 5 || i == 6) && !m.hasswap)) continue;
    // Ten significant digits hold the sizes used here exactly: 16318480 kB is 16710123520 bytes,
    // printed as 1.671012352e+10. A size that needs more digits would be rounded and could differ
    // from the proc side.
    std::snprintf(buf, sizeof buf, "node_memory_%s_bytes %.10g\n", memorykeys[i], double(m.kb[i]) * 1024);
    t += buf;
  }
  t += "node_vmstat_pgmajfault " + std::to_string(m.pgmajfault) + "\nnode_vmstat_pswpin " + std::to_string(m.pswpin) +
       "\nnode_vmstat_pswpout " + std::to_string(m.pswpout) + "\n";
  t += "# TYPE node_cpu_seconds_total counter\n";
  for (int c = 0; c < 2; ++c)
    for (int f = 0; f < 8; ++f) {
      // A tick is a hundredth of a second, so two decimals keep each one: 130 ticks become 1.30.
      std::snprintf(buf, sizeof buf, "node_cpu_seconds_total{cpu=\"%d\",mode=\"%s\"} %.2f\n", c, modes[f],
                    double(m.cpu[c][f]) / 100);
      t += buf;
    }
  // A similar name with the same labels, which must stay out of the load: its 5 seconds would
  // count as 500 busy ticks that the proc side does not have.
  t += "node_cpu_guest_seconds_total{cpu=\"0\",mode=\"user\"} 5\n";
  t += "node_processes_threads " + std::to_string(m.threads) + "\n";
  t += "node_load1 0.5\nnode_load5 0.4\nnode_load15 0.3\n";
  t += "node_boot_time_seconds 1.7e+09\nnode_time_seconds 1.700012345e+09\n";
  return t;
}

// Used twice: each name must read alike on both sides, and each must be unknown after a refused
// response.
const char* counters[] = {"KERNEL\\CPUUsage",   "KERNEL\\Threads",        "VMM\\cPageIns",
                          "VMM\\cPageOuts",     "VMM\\cpgFree",           "VMM\\cpgDiskcache",
                          "VMM\\cpgSwapfileInUse", "VMM\\cpgSwapfile",     "VMM\\cpgCommit"};

class remotesystem : public ::testing::Test {
 protected:
  void SetUp() override {
    fakenow = 1000 * ms;
    // The clock is set before the first update, so no response is ever stamped with real time.
    remote.setclock(fakeclock);
  }
  tremotesystem remote;
};

TEST_F(remotesystem, EveryFigureReadsAsTheSameMachinesProcDoes) {
  tmachine a{{16318480, 5120000, 11000000, 300000, 5000000, 8388604, 8000000, 20000000},
             1234, 7, 42,
             {{100, 0, 100, 700, 100, 0, 0, 0}, {50, 10, 40, 850, 0, 20, 10, 5}},
             777};
  // Against a, b has 35 busy ticks (30 user, 5 system) among the 50 that passed, a load of 70%;
  // idle and iowait make up the rest.
  tmachine b = a;
  // Half a second later: some of each CPU's modes moved.
  b.cpu[0][0] += 30, b.cpu[0][3] += 10, b.cpu[1][2] += 5, b.cpu[1][4] += 5;
  b.kb[1] -= 1000, b.pgmajfault += 3;
  tmachine noswap = a;
  noswap.hasswap = false;
  noswap.hasavailable = false;
  // The second pair is one state sent twice: no tick passes between its responses, and swap and
  // MemAvailable are missing throughout.
  for (const auto& [first, second] : {std::pair{a, b}, std::pair{noswap, noswap}}) {
    tfixturetree tree;
    remote.lose();  // a new machine: its first response is the load since boot, as the first sample
    tprocstatistics local(tree.root());
    local.setclock(fakeclock);
    fakenow = 1000 * ms;
    std::string error;
    for (const tmachine* m : {&first, &second}) {
      writeproc(tree, *m);
      // The files have just been rewritten under the same reader, so it is told to drop what it
      // holds before the counters are read.
      local.invalidate();
      ASSERT_TRUE(remote.update(exportertext(*m), error)) << error;
      for (const char* c : counters) {
        SCOPED_TRACE(c);
        // Both start from the same odd value, so the comparison below also means something for a
        // counter that both sides refuse: neither may leave a different number behind.
        std::int64_t l = -5, r = -5;
        const bool lk = local.readcounter(c, l), rk = remote.readcounter(c, r);
        EXPECT_EQ(lk, rk);
        EXPECT_EQ(l, r);
      }
      tmemorystatus lm, rm;
      // writeproc puts its files at the top of the tree, so the root itself serves as the proc
      // folder.
      tlinuxsystem machine(tree.root(), tree.path("sys"));
      machine.procstatistics().setclock(fakeclock);
      EXPECT_EQ(machine.getmemorystatus(lm), remote.getmemorystatus(rm));
      EXPECT_EQ(lm.totalphys, rm.totalphys);
      EXPECT_EQ(lm.availphys, rm.availphys);
      EXPECT_EQ(lm.totalpagefile, rm.totalpagefile);
      EXPECT_EQ(lm.availpagefile, rm.availpagefile);
      // Time moves only after both sides have read, so the next response lies 500 ms later for
      // each of them.
      fakenow += 500 * ms;
    }
  }
  std::int64_t v = 0;
  // The comparisons above would also pass if both sides refused a counter; this shows that the
  // load is really answered.
  EXPECT_TRUE(remote.readcounter("KERNEL\\CPUUsage", v));
}

TEST_F(remotesystem, TheLoadCoversTheSpanBetweenTwoResponsesAndTheFirstOneSinceBoot) {
  // The second CPU is all zeros and adds nothing, which leaves 1000 ticks: 200 busy in user and
  // system, 800 in idle and iowait.
  tmachine m{{1000, 500, 800, 0, 0, 0, 0, 100}, 1, 0, 0, {{100, 0, 100, 700, 100, 0, 0, 0}, {}}, 10};
  std::string error;
  ASSERT_TRUE(remote.update(exportertext(m), error));
  EXPECT_EQ(remote.cpuusage(), 20);  // 200 busy of 1000 since boot
  // 90 of the 100 new ticks are busy, hence 90%. Counted since boot it would be 290 of 1100, about
  // 26%.
  m.cpu[0][0] += 90, m.cpu[0][3] += 10;
  ASSERT_TRUE(remote.update(exportertext(m), error));
  EXPECT_EQ(remote.cpuusage(), 90);
  // No tick between two responses: the last figure stays.
  ASSERT_TRUE(remote.update(exportertext(m), error));
  EXPECT_EQ(remote.cpuusage(), 90);
}

TEST_F(remotesystem, UptimeIsTheExportersClockLessItsBootTimeAndMovesOnBetweenResponses) {
  std::string error;
  EXPECT_EQ(remote.uptimems(), -1);
  // Total and free memory are enough for a response to be accepted; the CPU and thread samples may
  // be absent.
  ASSERT_TRUE(remote.update("node_memory_MemTotal_bytes 1\nnode_memory_MemFree_bytes 1\n"
                            "node_boot_time_seconds 1.7e+09\nnode_time_seconds 1.700012345e+09\n",
                            error));
  // 1700012345 less 1700000000 is 12345 seconds, given in milliseconds.
  EXPECT_EQ(remote.uptimems(), 12'345'000);
  // No new response arrives: the 1500 ms come from the local clock alone.
  fakenow += 1500 * ms;
  EXPECT_EQ(remote.uptimems(), 12'346'500);
  // Without the threads of the processes collector, the figure is unknown, not 0.
  std::int64_t v = 0;
  EXPECT_FALSE(remote.readcounter("KERNEL\\Threads", v));
  EXPECT_EQ(remote.threads(), -1);
}

TEST_F(remotesystem, AFailedOrForeignResponseMakesEveryFigureUnknown) {
  tmachine m{{1000, 500, 800, 0, 0, 0, 0, 100}, 1, 0, 0, {{1, 0, 1, 7, 1, 0, 0, 0}, {}}, 10};
  struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"malformed", exportertext(m) + "node_broken{\n", "not an exporter's metrics (line "},
      {"another exporter", "# HELP up\nup 1\nprocess_cpu_seconds_total 3\n", "no node_memory_MemTotal_bytes"},
      {"empty", "", "no node_memory_MemTotal_bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // A good response comes first in each round, so the refusal has known figures to wipe out.
    ASSERT_TRUE(remote.update(exportertext(m), error));
    EXPECT_TRUE(remote.known());
    EXPECT_FALSE(remote.update(c.text, error));
    // Only the start is compared, as the malformed case goes on with a line number and the
    // parser's reason.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_FALSE(remote.known());
    for (const char* name : counters) {
      std::int64_t v = 0;
      EXPECT_FALSE(remote.readcounter(name, v)) << name;
    }
    // This hides the constant ms within the loop body, so no time can be written with it here.
    tmemorystatus ms;
    tpowerstatus ps;
    EXPECT_FALSE(remote.getmemorystatus(ms));
    EXPECT_FALSE(remote.getpowerstatus(ps));
    EXPECT_EQ(remote.uptimems(), -1);
  }
  std::string error;
  ASSERT_TRUE(remote.update(exportertext(m), error));
  // Losing the machine without any response has the same effect as a refused one.
  remote.lose();
  std::int64_t v = 0;
  EXPECT_FALSE(remote.readcounter("VMM\\cpgFree", v));
}

// A supply as sysfs has it: its files and values.
struct tsupply {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;
};

// What the exporter's power_supply collector serves for those files.
std::string exporterpower(const std::vector<tsupply>& supplies) {
  std::string t;
  for (const tsupply& s : supplies) {
    std::string labels = "power_supply=\"" + std::string(s.name) + "\"";
    // Text attributes have no number to serve, so they are gathered as labels on a single info
    // sample whose value is 1. Numeric files become samples of their own.
    std::string info = labels;
    for (auto [file, value] : s.files) {
      const std::string f = file;
      if (f == "type" || f == "status" || f == "scope") {
        info += "," + f + "=\"" + value + "\"";
        continue;
      }
      // Pairs of sysfs file and metric name. They differ for energy_now, power_now and charge_now,
      // which the exporter names after their units; a file not listed here would be left out of
      // the text.
      const char* names[][2] = {{"online", "online"},       {"present", "present"},
                                {"capacity", "capacity"},   {"energy_full", "energy_full"},
                                {"energy_now", "energy_watthour"}, {"power_now", "power_watt"},
                                {"charge_full", "charge_full"}, {"charge_now", "charge_ampere"}};
      for (auto& [sysfs, metric] : names) {
        if (f != sysfs) continue;
        // Sysfs gives energy, power and charge in millionths, the exporter in whole units:
        // 60000000 becomes 60. The flags online and present and the percentage are the same in
        // both.
        const bool micro = f != "online" && f != "present" && f != "capacity";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", micro ? std::atof(value) / 1e6 : std::atof(value));
        t += "node_power_supply_" + std::string(metric) + "{" + labels + "} " + buf + "\n";
      }
    }
    t += "node_power_supply_info{" + info + "} 1\n";
  }
  return t;
}

TEST_F(remotesystem, PowerReadsAsTheSameMachinesSysfsDoes) {
  // In the row with two batteries 30 of 80 watt-hours are held, 37.5%, so the two sides must also
  // round alike.
  const std::vector<tsupply> cases[] = {
      {},
      {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"capacity", "80"}}}},
      {{"AC", {{"type", "Mains"}, {"online", "0"}}},
       {"BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Discharging"}}}},
      {{"BAT0", {{"type", "Battery"}, {"energy_full", "60000000"}, {"energy_now", "30000000"}, {"power_now", "15000000"},
                 {"capacity", "50"}, {"status", "Discharging"}}},
       {"BAT1", {{"type", "Battery"}, {"energy_full", "20000000"}, {"energy_now", "0"}, {"capacity", "0"}}}},
      {{"BAT0", {{"type", "Battery"}, {"charge_full", "4000000"}, {"charge_now", "1000000"}, {"status", "Discharging"}}}},
      {{"BAT0", {{"type", "Battery"}, {"capacity", "30"}, {"status", "Charging"}}}},
      {{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}}}},
      {{"BAT1", {{"type", "Battery"}, {"present", "0"}}}, {"BAT0", {{"type", "Battery"}, {"capacity", "66"}}}},
  };
  // An update without these two samples is refused, whatever it says about power.
  const std::string memory = "node_memory_MemTotal_bytes 1\nnode_memory_MemFree_bytes 1\n";
  for (const auto& supplies : cases) {
    tfixturetree tree;
    // Keeps the folder in place for the row without supplies.
    tree.write("sys/class/power_supply/.keep", "");
    for (const tsupply& s : supplies)
      for (auto [file, value] : s.files) tree.write("sys/class/power_supply/" + std::string(s.name) + "/" + file, value);
    tlinuxsystem local(tree.path("proc"), tree.path("sys"));
    const std::string text = memory + exporterpower(supplies);
    SCOPED_TRACE(text);
    std::string error;
    // The same remote goes through all the rows without lose(), so a battery left over from the
    // row before would show up as a difference.
    ASSERT_TRUE(remote.update(text, error)) << error;
    tpowerstatus l, r;
    EXPECT_TRUE(local.getpowerstatus(l));
    EXPECT_TRUE(remote.getpowerstatus(r));
    EXPECT_EQ(l.aclinestatus, r.aclinestatus);
    EXPECT_EQ(l.batteryflag, r.batteryflag);
    EXPECT_EQ(l.batterylifepercent, r.batterylifepercent);
    EXPECT_EQ(l.batterylifetime, r.batterylifetime);
  }
}

}  // namespace
