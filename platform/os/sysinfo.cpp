#include "platform/os/sysinfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/os/resourcemeter.h"
#include "platform/os/statistics.h"

namespace {

// A small sysfs file without its trailing newline; false when it cannot be read.
bool readattribute(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[256];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n < 0) return false;
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == ' ')) --n;
  out.assign(buf, std::size_t(n));
  return true;
}

bool readnumber(const std::string& path, long long& v) {
  std::string s;
  if (!readattribute(path, s) || s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long r = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end) return false;
  v = r;
  return true;
}

struct tbattery {
  double percent = -1;
  long long full = 0, now = 0, power = 0;
  bool energy = false;  // µWh figures rather than µAh
  std::string status;
};

}  // namespace

tlinuxsystem::tlinuxsystem(const std::string& procroot, const std::string& sysroot)
    : stats_(std::make_unique<tprocstatistics>(procroot)), sysroot_(sysroot) {
  utsname u;
  if (uname(&u) == 0) {
    char* p = u.release;
    version_.major = std::uint32_t(std::strtoul(p, &p, 10));
    if (*p == '.') version_.minor = std::uint32_t(std::strtoul(p + 1, &p, 10));
    if (*p == '.') version_.build = std::uint32_t(std::strtoul(p + 1, &p, 10));
  }
}

tlinuxsystem::~tlinuxsystem() = default;

tosversion tlinuxsystem::getversion() { return version_; }

bool tlinuxsystem::getmemorystatus(tmemorystatus& status) {
  const tprocstatistics::tmeminfo& m = stats_->meminfo();
  status = {};
  if (!m.valid) return false;
  status.totalphys = m.total;
  status.availphys = m.available;
  status.totalpagefile = m.swaptotal;
  status.availpagefile = m.swapfree;
  return true;
}

bool tlinuxsystem::getpowerstatus(tpowerstatus& status) {
  status = {};
  std::string base = sysroot_ + "/class/power_supply";
  std::vector<tbattery> batteries;
  bool sawline = false, lineonline = false;
  if (DIR* dir = opendir(base.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::string supply = base + "/" + e->d_name + "/";
      std::string type, scope;
      if (!readattribute(supply + "type", type)) continue;  // vanished meanwhile
      // Batteries of mice and keyboards say nothing about this machine's power.
      if (readattribute(supply + "scope", scope) && scope == "Device") continue;
      if (type != "Battery") {
        long long online = 0;
        if (readnumber(supply + "online", online)) {
          sawline = true;
          if (online == 1) lineonline = true;
        }
        continue;
      }
      long long present = 1;
      if (readnumber(supply + "present", present) && present == 0) continue;
      tbattery b;
      readattribute(supply + "status", b.status);
      long long capacity = 0;
      if (readnumber(supply + "energy_full", b.full) && readnumber(supply + "energy_now", b.now)) {
        b.energy = true;
        readnumber(supply + "power_now", b.power);
      } else if (!(readnumber(supply + "charge_full", b.full) && readnumber(supply + "charge_now", b.now))) {
        b.full = b.now = 0;
      }
      if (readnumber(supply + "capacity", capacity) && capacity >= 0)
        b.percent = double(capacity > 100 ? 100 : capacity);
      else if (b.full > 0 && b.now >= 0)
        b.percent = 100.0 * double(b.now) / double(b.full);
      if (b.percent < 0) continue;  // a battery that tells nothing
      batteries.push_back(b);
    }
    closedir(dir);
  }

  bool charging = false, discharging = false;
  for (const tbattery& b : batteries) {
    if (b.status == "Charging") charging = true;
    if (b.status == "Discharging") discharging = true;
  }
  if (sawline)
    status.aclinestatus = lineonline ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  else if (charging)
    status.aclinestatus = AC_LINE_ONLINE;
  else if (discharging)
    status.aclinestatus = AC_LINE_OFFLINE;

  if (batteries.empty()) {
    status.batteryflag = BATTERY_FLAG_NO_BATTERY;
    return true;
  }
  // Weighted by capacity when every battery tells it in the same unit.
  bool weighted = true;
  for (const tbattery& b : batteries)
    if (b.full <= 0 || b.energy != batteries.front().energy) weighted = false;
  double sum = 0, weights = 0;
  long long nowsum = 0, powersum = 0;
  for (const tbattery& b : batteries) {
    double w = weighted ? double(b.full) : 1.0;
    sum += b.percent * w;
    weights += w;
    nowsum += b.now;
    powersum += b.power;
  }
  int percent = int(sum / weights + 0.5);
  if (percent > 100) percent = 100;
  status.batterylifepercent = std::uint8_t(percent);
  status.batteryflag = charging ? BATTERY_FLAG_CHARGING : percent > 66 ? 1 : percent < 5 ? 4 : percent < 33 ? 2 : 0;
  if (discharging && weighted && batteries.front().energy && powersum > 0)
    status.batterylifetime = std::int32_t(double(nowsum) / double(powersum) * 3600.0);
  return true;
}

std::uint32_t tlinuxsystem::gettickcount() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return std::uint32_t(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1'000'000u);
}

tstatisticsprovider& tlinuxsystem::statistics() { return *stats_; }

// RSRC32.DLL has no counterpart here: the library never loads.
std::unique_ptr<tresourcemeter> tlinuxsystem::loadresourcemeter() { return nullptr; }

namespace {
tsysteminfo* installed = nullptr;
}

tsysteminfo& systeminfo() {
  if (installed) return *installed;
  static tlinuxsystem* running = new tlinuxsystem;  // used until the very end, never destroyed
  return *running;
}

tsysteminfo* setsysteminfo(tsysteminfo* system) { return std::exchange(installed, system); }
