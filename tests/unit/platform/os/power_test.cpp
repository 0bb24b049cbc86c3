/*
 * Checks how tlinuxsystem turns the power_supply folder of sysfs into a tpowerstatus, and how its
 * tick counter runs. Each row of the table is written out as a small sys tree, read through
 * getpowerstatus and compared field by field. The tick test instead compares with the running
 * machine's own /proc/uptime, so it needs a real Linux proc.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "platform/os/sysinfo.h"
#include "support/fixturetree.h"

namespace {

struct tsupply {
  const char* name;
  // File names with their contents, some ending in a newline and some not, since both must read
  // alike. An empty list leaves a bare folder.
  std::vector<std::pair<const char*, const char*>> files;
};

struct tpowercase {
  const char* what;
  std::vector<tsupply> supplies;
  // 255 stands for an unknown charge; such rows must also report BATTERY_FLAG_NO_BATTERY.
  int percent;
  int acline;
  // Rows that give none expect -1, the answer when no time left is reported.
  int lifetime = -1;  // seconds
};

TEST(powerstatus, BatteriesAndExternalPower) {
  // Charge is the sum held over the sum when full: 60000000 of 80000000 is 75%, where the mean of
  // the two capacity files would be 50. Time left is energy over power in hours: 50000000 /
  // 10000000 is 5 hours. The trickle row would come to 1.8e17 seconds and is held at INT32_MAX. In
  // the last row the sums reach 1.8e19, past the 9.2e18 a long long holds, and must still give
  // 100% and one hour.
  const tpowercase cases[] = {
      {"no power supplies at all", {}, 255, AC_LINE_UNKNOWN},
      {"mains only, online", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, 255, AC_LINE_ONLINE},
      {"one battery on mains",
       {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"capacity", "80"}}}},
       80, AC_LINE_ONLINE},
      {"one battery, mains offline",
       {{"AC", {{"type", "Mains"}, {"online", "0\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"capacity", "57\n"}, {"status", "Discharging\n"}}}},
       57, AC_LINE_OFFLINE},
      {"usb-c power counts as external",
       {{"ucsi", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"capacity", "40"}}}},
       40, AC_LINE_ONLINE},
      {"two batteries weighted by capacity",
       {{"BAT0", {{"type", "Battery"}, {"energy_full", "60000000"}, {"energy_now", "60000000"}, {"capacity", "100"}}},
        {"BAT1", {{"type", "Battery"}, {"energy_full", "20000000"}, {"energy_now", "0"}, {"capacity", "0"}}}},
       75, AC_LINE_UNKNOWN},
      {"charge figures without a capacity file",
       {{"BAT0", {{"type", "Battery"}, {"charge_full", "4000000"}, {"charge_now", "1000000"}, {"status", "Discharging"}}}},
       25, AC_LINE_OFFLINE},
      {"charging without a mains supply means external power",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "30"}, {"status", "Charging"}}}}, 30, AC_LINE_ONLINE},
      {"a mouse battery is not the machine's",
       {{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}}}}, 255, AC_LINE_UNKNOWN},
      {"an empty battery slot",
       {{"BAT1", {{"type", "Battery"}, {"present", "0"}}}, {"BAT0", {{"type", "Battery"}, {"capacity", "66"}}}},
       66, AC_LINE_UNKNOWN},
      {"a battery that vanished: only its folder is left", {{"BAT0", {}}}, 255, AC_LINE_UNKNOWN},
      {"garbage figures",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "lots"}, {"charge_full", "x"}}},
        {"AC", {{"type", "Mains"}, {"online", "maybe"}}}},
       255, AC_LINE_UNKNOWN},
      {"capacity above 100 is full", {{"BAT0", {{"type", "Battery"}, {"capacity", "104"}}}}, 100, AC_LINE_UNKNOWN},
      {"energy_now far above a stale energy_full is full",
       {{"BAT0", {{"type", "Battery"}, {"energy_full", "1"}, {"energy_now", "50010001"}}}}, 100, AC_LINE_UNKNOWN},
      {"time left from energy and power",
       {{"BAT0", {{"type", "Battery"}, {"energy_full", "100000000"}, {"energy_now", "50000000"},
                  {"power_now", "10000000"}, {"status", "Discharging"}}}},
       50, AC_LINE_OFFLINE, 5 * 3600},
      {"a trickle of power: the longest time there is",
       {{"BAT0", {{"type", "Battery"}, {"energy_full", "60000000000000"}, {"energy_now", "50000000000000"},
                  {"power_now", "1"}, {"status", "Discharging"}}}},
       83, AC_LINE_OFFLINE, INT32_MAX},
      {"figures whose sums pass the top of long long",
       {{"BAT0", {{"type", "Battery"}, {"energy_full", "9000000000000000000"}, {"energy_now", "9000000000000000000"},
                  {"power_now", "9000000000000000000"}, {"status", "Discharging"}}},
        {"BAT1", {{"type", "Battery"}, {"energy_full", "9000000000000000000"}, {"energy_now", "9000000000000000000"},
                  {"power_now", "9000000000000000000"}}}},
       100, AC_LINE_OFFLINE, 3600},
  };
  for (const tpowercase& c : cases) {
    tfixturetree tree;
    tree.write("sys/class/power_supply/.keep", "");
    for (const tsupply& s : c.supplies) {
      // The empty .keep makes the folder exist even when the supply has no files.
      tree.write(std::string("sys/class/power_supply/") + s.name + "/.keep", "");
      for (auto& [file, content] : s.files)
        tree.write(std::string("sys/class/power_supply/") + s.name + "/" + file, content);
    }
    tlinuxsystem sys(tree.path("proc"), tree.path("sys"));
    tpowerstatus p;
    EXPECT_TRUE(sys.getpowerstatus(p)) << c.what;
    EXPECT_EQ(int(p.batterylifepercent), c.percent) << c.what;
    EXPECT_EQ(int(p.aclinestatus), c.acline) << c.what;
    EXPECT_EQ(p.batterylifetime, c.lifetime) << c.what;
    if (c.percent == 255) {
      EXPECT_EQ(p.batteryflag, BATTERY_FLAG_NO_BATTERY) << c.what;
    }
  }
}

// Missing folders are not a failure: the call still returns true and reports no battery.
TEST(powerstatus, NoSysfsAtAll) {
  tlinuxsystem sys("/nonexistent/proc", "/nonexistent/sys");
  tpowerstatus p;
  EXPECT_TRUE(sys.getpowerstatus(p));
  EXPECT_EQ(p.batterylifepercent, 255);
  EXPECT_EQ(p.batteryflag, BATTERY_FLAG_NO_BATTERY);
}

TEST(tickcount, CountsFromBootIncludingSuspend) {
  tlinuxsystem sys;
  // Milliseconds in 32 bits start over after 2^32 ms, which is 4294967.296 seconds or about 49.7
  // days. The uptime is reduced by the same span below, so the test also holds on a machine that
  // has run longer.
  std::uint32_t a = sys.gettickcount();
  std::string s;
  // Reading stops at the first blank, which leaves the seconds since boot and not the idle time
  // after them.
  std::ifstream("/proc/uptime") >> s;
  double uptime = std::stod(s);
  // The same clock as /proc/uptime, seen within a moment.
  EXPECT_NEAR(double(a) / 1000.0, std::fmod(uptime, 4294967.296), 1.0);
  EXPECT_EQ(sys.getversion().platformid, VER_PLATFORM_LINUX);
}

}  // namespace
