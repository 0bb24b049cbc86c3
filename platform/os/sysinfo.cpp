/*
 * Answers questions about the running machine from kernel files and calls. The constructor parses
 * the kernel release once. Memory requests go through the statistics object and its kept tables,
 * while each power request scans the supply directory afresh and hands the collected records to
 * powerstatusof. systeminfo() returns the installed replacement if there is one, otherwise a
 * tlinuxsystem made on first need.
 */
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

#include "platform/os/powersupply.h"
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

// The whole text must be a decimal number: "87" gives 87, while "87%", an empty file or an
// overflow gives false and leaves v unchanged.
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

}  // namespace

tlinuxsystem::tlinuxsystem(const std::string& procroot, const std::string& sysroot)
    : stats_(std::make_unique<tprocstatistics>(procroot)), sysroot_(sysroot) {
  utsname u;
  if (uname(&u) == 0) {
    // p moves along the release string: "6.8.0-45-generic" gives 6, 8 and 0. Without a further dot
    // the remaining numbers stay 0.
    char* p = u.release;
    version_.major = std::uint32_t(std::strtoul(p, &p, 10));
    if (*p == '.') version_.minor = std::uint32_t(std::strtoul(p + 1, &p, 10));
    if (*p == '.') version_.build = std::uint32_t(std::strtoul(p + 1, &p, 10));
  }
}

tlinuxsystem::~tlinuxsystem() = default;

tosversion tlinuxsystem::getversion() { return version_; }

bool tlinuxsystem::getmemorystatus(tmemorystatus& status) {
  return tprocstatistics::memorystatus(stats_->meminfo(), status);
}

bool tlinuxsystem::getpowerstatus(tpowerstatus& status) {
  std::string base = sysroot_ + "/class/power_supply";
  std::vector<tpowersupply> supplies;
  if (DIR* dir = opendir(base.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::string path = base + "/" + e->d_name + "/";
      tpowersupply s;
      if (!readattribute(path + "type", s.type)) continue;  // vanished meanwhile
      readattribute(path + "scope", s.scope);
      // Scope "Device" marks the supply of a peripheral such as a mouse, not of this machine.
      if (s.scope == "Device") continue;
      if (s.type != "Battery") {
        s.hasonline = readnumber(path + "online", s.online);
      } else {
        s.haspresent = readnumber(path + "present", s.present);
        readattribute(path + "status", s.status);
        // Energy and charge have different units, so full and now must come from the same pair;
        // s.energy tells which.
        if (readnumber(path + "energy_full", s.full) && readnumber(path + "energy_now", s.now)) {
          s.energy = true;
          readnumber(path + "power_now", s.power);
        } else if (!(readnumber(path + "charge_full", s.full) && readnumber(path + "charge_now", s.now))) {
          // Drops a half-read pair, such as full without now.
          s.full = s.now = 0;
        }
        s.hascapacity = readnumber(path + "capacity", s.capacity);
      }
      supplies.push_back(std::move(s));
    }
    closedir(dir);
  }
  powerstatusof(supplies, status);
  // A missing directory just leaves the list empty, which still counts as an answer.
  return true;
}

std::uint32_t tlinuxsystem::gettickcount() { return boottickcount(); }

std::uint32_t boottickcount() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  // Summed in 64 bits, then cut to 32, so the count wraps after about 49.7 days.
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
