// statsdump: every counter the monitor panels read, where it comes from, and
// the figure each panel would show, once or every N milliseconds.
//
//   statsdump [-i MS] [-n COUNT] [--proc DIR] [--sys DIR]
//
// Lines are "name value" with the source after "#", so that scripts can
// compare them with free(1), /proc/uptime and /proc/loadavg.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <thread>

#include "panels/allocatedmemorysizepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/diskcachesizepanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/pagefaultcountpanel.h"
#include "panels/passedtimepanel.h"
#include "panels/swapfilesizepanel.h"
#include "panels/threadcountpanel.h"
#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"
#include "util/systemhelpers.h"

namespace {

// Without -i, -n repeats at this interval.
constexpr long defaultinterval = 1000;

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: statsdump [-i MS] [-n COUNT] [--proc DIR] [--sys DIR]\n"
               "  -i MS      print every MS milliseconds, MS 1 or more (default: once)\n"
               "  -n COUNT   stop after COUNT prints, COUNT 1 or more (default with -i: until\n"
               "             interrupted; without -i the prints come every 1000 ms)\n"
               "  --proc DIR read the counters from DIR instead of /proc (exit code 1 when\n"
               "             it cannot be read; the figures are then those of a system without it)\n"
               "  --sys DIR  read the power supplies from DIR instead of /sys\n");
}

// A mistake in the command line: one line naming it; exit code 2.
[[noreturn]] void usageerror(const std::string& what) {
  std::fprintf(stderr, "statsdump: %s (statsdump --help shows the usage)\n", what.c_str());
  std::exit(2);
}

// A whole number of 1 or more, nothing else.
long positive(const std::string& option, const char* text) {
  const std::string t = text;
  long v = 0;
  bool ok = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() <= 9;
  if (ok) v = std::atol(text);
  if (!ok || v < 1) usageerror("bad value '" + t + "' for " + option + " (want a whole number, 1 or more)");
  return v;
}

// What was printed must have reached its reader (a full disk, a closed pipe).
void flushed() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "statsdump: cannot write the output: %s\n", std::strerror(errno));
    std::exit(1);
  }
}

void line(const char* name, long long value, const char* source) {
  std::printf("%-28s %-20lld # %s\n", name, value, source);
}

void textline(const char* name, const std::string& value, const char* source) {
  std::printf("%-28s %-20s # %s\n", name, value.empty() ? "-" : value.c_str(), source);
}

void counter(const char* name, const char* source) {
  std::int64_t v = 0;
  if (systeminfo().statistics().readcounter(name, v))
    line(name, v, source);
  else
    textline(name, "absent", source);
}

struct tpanels {
  tcpuloadpanel cpu{nullptr};
  tpagefaultcountpanel faults{nullptr};
  tallocatedmemorysizepanel allocated{nullptr};
  tswapfilesizepanel swap{nullptr};
  tfreememorysizepanel free{nullptr};
  tdiskcachesizepanel cache{nullptr};
  tbatteryrestpanel battery{nullptr};
  TPassedTimePanel passed{nullptr};
  tthreadcountpanel threads{nullptr};
  tfreesystemresourcepanel system{nullptr};
};

void dump(tlinuxsystem& sys, tpanels& p) {
  tprocstatistics& s = sys.procstatistics();
  std::printf("[counters]\n");
  counter("KERNEL\\CPUUsage", "stat: busy share of the last span, iowait idle");
  counter("KERNEL\\Threads", "loadavg: entities after the slash");
  counter("VMM\\cPageIns", "vmstat: pgmajfault");
  counter("VMM\\cPageOuts", "vmstat: pswpout");
  counter("VMM\\cpgFree", "meminfo: MemFree");
  counter("VMM\\cpgDiskcache", "meminfo: MemAvailable - MemFree");
  counter("VMM\\cpgSwapfileInUse", "meminfo: SwapTotal - SwapFree");
  counter("VMM\\cpgSwapfile", "meminfo: SwapTotal");
  counter("VMM\\cpgCommit", "meminfo: Committed_AS");

  std::printf("[memory]\n");
  const auto& m = s.meminfo();
  line("memory.total", (long long)m.total, "meminfo: MemTotal, bytes");
  line("memory.free", (long long)m.free, "meminfo: MemFree");
  line("memory.available", (long long)m.available, "meminfo: MemAvailable");
  line("swap.total", (long long)m.swaptotal, "meminfo: SwapTotal");
  line("swap.free", (long long)m.swapfree, "meminfo: SwapFree");
  line("swap.used", (long long)(m.swaptotal - m.swapfree), "meminfo: SwapTotal - SwapFree");

  std::printf("[time and load]\n");
  std::uint32_t tick = sys.gettickcount();
  line("tickcount", tick, "CLOCK_BOOTTIME, milliseconds, 32 bits");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", s.uptimeseconds());
  textline("uptime", buf, "uptime: first figure, seconds");
  const auto& l = s.loadavg();
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l.load1, l.load5, l.load15);
  textline("loadavg", l.valid ? buf : "absent", "loadavg: 1, 5, 15 minutes");
  line("loadavg.running", l.running, "loadavg: before the slash");

  std::printf("[power]\n");
  tpowerstatus ps;
  sys.getpowerstatus(ps);
  line("power.acline", ps.aclinestatus, "power_supply: 1 = external power, 255 = unknown");
  line("power.percent", ps.batterylifepercent, "power_supply: batteries by capacity, 255 = none");
  line("power.flag", ps.batteryflag, "128 = no battery, 8 = charging");
  line("power.lifetime", ps.batterylifetime, "seconds left, -1 = unknown");

  std::printf("[panels]\n");
  struct {
    const char* name;
    tgaugepanel* panel;
  } order[] = {{"cpuloadpanel", &p.cpu},          {"pagefaultcountpanel", &p.faults},
               {"allocatedmemorysizepanel", &p.allocated}, {"swapfilesizepanel", &p.swap},
               {"freememorysizepanel", &p.free},  {"diskcachesizepanel", &p.cache},
               {"batteryrestpanel", &p.battery},  {"passedtimepanel", &p.passed},
               {"threadcountpanel", &p.threads},  {"freesystemresourcepanel", &p.system}};
  for (auto& [name, g] : order) {
    g->Paint();
    std::string source = "\"" + g->Title() + "\", position " + std::to_string(g->Position()) + " of " +
                         std::to_string(g->Max());
    textline(name, g->Value(), source.c_str());
  }
  p.battery.setdisplaymode(1);
  p.battery.Paint();
  textline("batteryrestpanel.time", p.battery.Value(), "time mode");
  p.battery.setdisplaymode(0);
  flushed();
}

}  // namespace

int main(int argc, char** argv) {
  long interval = 0, count = 0;
  std::string proc = tlinuxsystem::defaultprocroot, sysroot = tlinuxsystem::defaultsysroot;
  bool haveinterval = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usageerror(a + " needs a value");
      return argv[++i];
    };
    if (a == "-i") {
      interval = positive(a, value());
      haveinterval = true;
    } else if (a == "-n") {
      count = positive(a, value());
    } else if (a == "--proc") {
      proc = value();
    } else if (a == "--sys") {
      sysroot = value();
    } else if (a == "-h" || a == "--help") {
      usage(stdout);
      flushed();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usageerror("unknown option '" + a + "'");
    } else {
      usageerror("unexpected argument '" + a + "'");
    }
  }
  if (count > 0 && !haveinterval) interval = defaultinterval;
  // Every counter comes from the --proc folder: one that cannot be read is
  // said, not left to a page of absent figures. The page still follows (it is
  // what the panels show on such a system), and the exit code tells.
  std::error_code ec;
  std::filesystem::directory_iterator probe(proc, ec);
  const bool procreadable = !ec;
  if (!procreadable)
    std::fprintf(stderr, "statsdump: cannot read the --proc folder %s: %s\n", proc.c_str(), ec.message().c_str());
  tlinuxsystem sys(proc, sysroot);
  tsysteminfo* before = setsysteminfo(&sys);
  {
    tpanels panels;
    // The figures as the strip shows them once it has settled: no easing.
    panels.cpu.EasingDivisor = 1;
    if (interval <= 0) {
      // One load figure needs a span: sample, wait a quarter second, sample.
      sys.procstatistics().cpuusage();
      std::this_thread::sleep_for(std::chrono::nanoseconds(tprocstatistics::cpuspanns));
      sys.procstatistics().invalidate();
      dump(sys, panels);
    } else {
      for (long n = 0; count <= 0 || n < count; ++n) {
        if (n) std::printf("\n");
        dump(sys, panels);
        if (count > 0 && n + 1 >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        sys.procstatistics().invalidate();
      }
    }
  }
  setsysteminfo(before);
  return procreadable ? 0 : 1;
}
