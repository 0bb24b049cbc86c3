// statsdump against the machine it runs on: its figures agree with free(1),
// /proc/uptime and /proc/loadavg read around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/run.h"

namespace {

// "name value # source" lines.
std::map<std::string, std::string> parsedump(const std::string& text) {
  std::map<std::string, std::string> m;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // Section headings such as [counters] and blank lines carry no figure.
    if (l.empty() || l[0] == '[') continue;
    // Without a source note find returns npos, and substr then keeps the whole line.
    std::size_t hash = l.find(" # ");
    std::istringstream fields(l.substr(0, hash));
    std::string name, value, more;
    // A value may have several words; the rest are joined with single spaces, so the three load
    // averages stay one string.
    fields >> name >> value;
    while (fields >> more) value += " " + more;
    m[name] = value;
  }
  return m;
}

struct tfree {
  double total = 0, used = 0, free = 0, available = 0, swaptotal = 0, swapused = 0;
};

tfree readfree() {
  std::istringstream in(run("free -b").output);
  tfree f;
  std::string l, label;
  // Skips the column headings; the rows for memory and swap follow, each starting with a label.
  std::getline(in, l);
  in >> label >> f.total >> f.used >> f.free;
  // Read only to step over the two columns in front of the available one.
  double shared, cache;
  in >> shared >> cache >> f.available;
  in >> label >> f.swaptotal >> f.swapused;
  return f;
}

double readuptime() {
  double u = 0;
  std::ifstream("/proc/uptime") >> u;
  return u;
}

std::string readloadavg() {
  std::string s;
  std::getline(std::ifstream("/proc/loadavg"), s);
  return s;
}

// The two readings may come in either order, and the slack widens both ends: 100 and 90 with a
// slack of 5 accept 85 to 105.
void between(double value, double a, double b, double slack, const char* what) {
  EXPECT_GE(value, std::min(a, b) - slack) << what;
  EXPECT_LE(value, std::max(a, b) + slack) << what;
}

TEST(statsdump, AgreesWithFreeUptimeAndLoadavg) {
  // Without a display: an unknown CPU load broadcasts to every window on it.
  std::string tool = "env -u DISPLAY " + std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump";
  ASSERT_TRUE(std::filesystem::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump"));
  // The system is read before and after the dump, so that a figure which moves meanwhile should
  // still lie between the two readings.
  tfree before = readfree();
  double uptimebefore = readuptime();
  std::string loadbefore = readloadavg();
  auto dump = parsedump(run(tool).output);
  double uptimeafter = readuptime();
  std::string loadafter = readloadavg();
  tfree after = readfree();
  // Stops here if the dump is empty: indexing the map for a missing name yields an empty string,
  // on which std::stod throws.
  ASSERT_TRUE(dump.count("memory.total"));

  // The totals are compared exactly, unlike the figures below, which shift while the test runs.
  EXPECT_EQ(std::stod(dump["memory.total"]), before.total);
  EXPECT_EQ(std::stod(dump["swap.total"]), before.swaptotal);
  // What a second of a busy machine can move: 2 % of memory.
  double slack = before.total * 0.02;
  between(std::stod(dump["memory.free"]), before.free, after.free, slack, "free");
  between(std::stod(dump["memory.available"]), before.available, after.available, slack, "available");
  between(std::stod(dump["swap.used"]), before.swapused, after.swapused, slack, "swap used");
  // The panels show the same figures in kilobytes.
  EXPECT_EQ(dump["VMM\\cpgFree"], dump["memory.free"]);
  EXPECT_EQ(std::stod(dump["VMM\\cpgDiskcache"]),
            std::max(0.0, std::stod(dump["memory.available"]) - std::stod(dump["memory.free"])));

  between(std::stod(dump["uptime"]), uptimebefore, uptimeafter, 0.02, "uptime");
  // The tick count is in milliseconds and wraps at 2^32, which is 4294967.296 seconds or about
  // 49.7 days. The uptimes are reduced by the same period, so a machine that has been up longer
  // still agrees.
  double tick = std::stod(dump["tickcount"]) / 1000.0;
  between(tick, std::fmod(uptimebefore, 4294967.296), std::fmod(uptimeafter, 4294967.296), 0.05, "tick count");

  // The load averages are rewritten every five seconds: one of the two reads.
  std::istringstream lb(loadbefore), la(loadafter);
  std::string b1, b5, b15, bent, a1, a5, a15, aent;
  lb >> b1 >> b5 >> b15 >> bent;
  la >> a1 >> a5 >> a15 >> aent;
  std::string shown = dump["loadavg"];
  EXPECT_TRUE(shown == b1 + " " + b5 + " " + b15 || shown == a1 + " " + a5 + " " + a15) << shown;
  double entities = std::stod(dump["KERNEL\\Threads"]);
  // The fourth field of /proc/loadavg reads running/total, such as 2/841; the text after the slash
  // gives 841, the number of scheduling entities.
  double eb = std::stod(bent.substr(bent.find('/') + 1)), ea = std::stod(aent.substr(aent.find('/') + 1));
  between(entities, eb, ea, 200, "threads");
  EXPECT_EQ(dump["threadcountpanel"], dump["KERNEL\\Threads"]);

  int cpu = std::stoi(dump["KERNEL\\CPUUsage"]);
  EXPECT_GE(cpu, 0);
  EXPECT_LE(cpu, 100);
  EXPECT_NE(dump["cpuloadpanel"], "Unknown");
  EXPECT_EQ(dump["freesystemresourcepanel"], "Unknown");
}

TEST(statsdump, ARestrictedSystemShowsUnknownTexts) {
  // Without a display: an unknown CPU load broadcasts to every window on it.
  std::string tool = "env -u DISPLAY " + std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump";
  // With neither folder there is nothing to read the counters from, yet the page is still printed.
  auto dump = parsedump(run(tool + " --proc /nonexistent --sys /nonexistent -i 10 -n 1").output);
  // A missing counter is "absent" in the raw list, while the panel for the same figure shows its
  // own text.
  EXPECT_EQ(dump["KERNEL\\CPUUsage"], "absent");
  EXPECT_EQ(dump["cpuloadpanel"], "Unknown");
  EXPECT_EQ(dump["freememorysizepanel"], "Unknown");
  EXPECT_EQ(dump["allocatedmemorysizepanel"], "Unknown.");
  EXPECT_EQ(dump["threadcountpanel"], "Unknown");
  EXPECT_EQ(dump["pagefaultcountpanel"], "Unknown");
  EXPECT_EQ(dump["batteryrestpanel"], "Nothing.");
}

}  // namespace
