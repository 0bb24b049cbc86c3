// statsdump: every counter the monitor panels read, where it comes from, and
// the figure each panel would show, once or every N milliseconds.
//
//   statsdump [-i MS] [-n COUNT] [--proc DIR] [--sys DIR]
//   statsdump [-i MS] [-n COUNT] --source URL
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
#include "platform/os/httpfetch.h"
#include "platform/os/remotesystem.h"
#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"
#include "util/sourceurl.h"
#include "util/systemhelpers.h"

namespace {

// Without -i, -n repeats at this interval.
constexpr long defaultinterval = 1000;

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: statsdump [-i MS] [-n COUNT] [--proc DIR] [--sys DIR]\n"
               "       statsdump [-i MS] [-n COUNT] --source URL\n"
               "  -i MS      print every MS milliseconds, MS 1 or more (default: once)\n"
               "  -n COUNT   stop after COUNT prints, COUNT 1 or more (default with -i: until\n"
               "             interrupted; without -i the prints come every 1000 ms)\n"
               "  --proc DIR read the counters from DIR instead of /proc (exit code 1 when\n"
               "             it cannot be read; the figures are then those of a system without it)\n"
               "  --sys DIR  read the power supplies from DIR instead of /sys\n"
               "  --source URL  read another machine's Prometheus node exporter instead:\n"
               "             http://host:port/metrics, https://..., or host:port (exit code 1\n"
               "             with one line when it cannot be read)\n");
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
  // The nine-digit limit keeps the value at 999999999 or less, which fits even a 32-bit long, so
  // atol cannot overflow. Signs and blanks fail the digit test, while "0" passes it and is refused
  // by the v < 1 check below.
  bool ok = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() <= 9;
  if (ok) v = std::atol(text);
  if (!ok || v < 1) usageerror("bad value '" + t + "' for " + option + " (want a whole number, 1 or more)");
  return v;
}

// What was printed must have reached its reader (a full disk, a closed pipe).
void flushed() {
  // stdout is buffered, so a failed write may show up only at this flush; ferror also catches one
  // that an earlier printf ran into.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "statsdump: cannot write the output: %s\n", std::strerror(errno));
    std::exit(1);
  }
}

// The widths are minimums: a longer name or value is printed whole and pushes the rest of its line
// to the right.
void line(const char* name, long long value, const char* source) {
  std::printf("%-28s %-20lld # %s\n", name, value, source);
}

// An empty value becomes "-", so the column is never blank. Values may contain spaces, as the
// three load averages do, so a script has to look for the "#" and not count words.
void textline(const char* name, const std::string& value, const char* source) {
  std::printf("%-28s %-20s # %s\n", name, value.empty() ? "-" : value.c_str(), source);
}

// Asks the installed systeminfo(), not an object handed in, so setsysteminfo must have run first.
// A counter that cannot be read prints "absent", which keeps it apart from a real 0.
void counter(const char* name, const char* source) {
  std::int64_t v = 0;
  if (systeminfo().statistics().readcounter(name, v))
    line(name, v, source);
  else
    textline(name, "absent", source);
}

// The figures of the page that are not counters, from either source.
struct tfigures {
  // remotemain fills this struct by position, so the order of the members matters there;
  // localfigures assigns them by name.
  tprocstatistics::tmeminfo m;
  double uptime = -1;
  tprocstatistics::tloadavg l;
};

// Each line's source, on this machine and from an exporter.
struct tsourcetexts {
  const char* local;
  const char* remote;
};
// dump picks rows by their number, 0 to 15, so a row inserted or moved here shifts the source text
// of the lines after it. Rows 4, 6 and 7 each serve two lines, a counter and the matching memory
// figure.
constexpr tsourcetexts sources[] = {
    {"stat: busy share of the last span, iowait idle", "node_cpu_seconds_total: busy share of the last span, iowait idle"},
    {"loadavg: entities after the slash", "node_processes_threads"},
    {"vmstat: pgmajfault", "node_vmstat_pgmajfault"},
    {"vmstat: pswpout", "node_vmstat_pswpout"},
    {"meminfo: MemFree", "node_memory_MemFree_bytes"},
    {"meminfo: MemAvailable - MemFree", "node_memory_MemAvailable_bytes - node_memory_MemFree_bytes"},
    {"meminfo: SwapTotal - SwapFree", "node_memory_SwapTotal_bytes - node_memory_SwapFree_bytes"},
    {"meminfo: SwapTotal", "node_memory_SwapTotal_bytes"},
    {"meminfo: Committed_AS", "node_memory_Committed_AS_bytes"},
    {"meminfo: MemTotal, bytes", "node_memory_MemTotal_bytes"},
    {"meminfo: MemAvailable", "node_memory_MemAvailable_bytes"},
    {"uptime: first figure, seconds", "node_time_seconds - node_boot_time_seconds"},
    {"loadavg: 1, 5, 15 minutes", "node_load1, node_load5, node_load15"},
    {"loadavg: before the slash", "not served (-1)"},
    {"power_supply: 1 = external power, 255 = unknown", "node_power_supply_online: 1 = external power, 255 = unknown"},
    {"power_supply: batteries by capacity, 255 = none", "node_power_supply_capacity by energy_full, 255 = none"},
};
// Set by remotemain before its first dump and not changed again, so one run takes its texts from
// one column.
bool remotepage = false;
const char* from(int row) { return remotepage ? sources[row].remote : sources[row].local; }

// One set of panels serves all the pages of a run. It is built after setsysteminfo and destroyed
// before the previous object is put back, so the panels never outlive the source they read.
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

// Prints one page. The counters and panels get their data through the installed system object, the
// tick count and power state from sys, and the memory, uptime and load figures from f, which the
// caller has read beforehand. For the parts to agree, sys must be the installed object and f must
// come from it.
void dump(tsysteminfo& sys, const tfigures& f, tpanels& p) {
  std::printf("[counters]\n");
  counter("KERNEL\\CPUUsage", from(0));
  counter("KERNEL\\Threads", from(1));
  counter("VMM\\cPageIns", from(2));
  counter("VMM\\cPageOuts", from(3));
  counter("VMM\\cpgFree", from(4));
  counter("VMM\\cpgDiskcache", from(5));
  counter("VMM\\cpgSwapfileInUse", from(6));
  counter("VMM\\cpgSwapfile", from(7));
  counter("VMM\\cpgCommit", from(8));

  std::printf("[memory]\n");
  const auto& m = f.m;
  line("memory.total", (long long)m.total, from(9));
  line("memory.free", (long long)m.free, from(4));
  line("memory.available", (long long)m.available, from(10));
  line("swap.total", (long long)m.swaptotal, from(7));
  line("swap.free", (long long)m.swapfree, remotepage ? "node_memory_SwapFree_bytes" : "meminfo: SwapFree");
  line("swap.used", (long long)(m.swaptotal - m.swapfree), from(6));

  std::printf("[time and load]\n");
  // 32 bits of milliseconds wrap after about 49.7 days: at 50 days, 4320000000 ms, this prints
  // 25032704. Beyond that it no longer matches the uptime line.
  std::uint32_t tick = sys.gettickcount();
  line("tickcount", tick, "CLOCK_BOOTTIME, milliseconds, 32 bits");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", f.uptime);
  textline("uptime", buf, from(11));
  const auto& l = f.l;
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l.load1, l.load5, l.load15);
  textline("loadavg", l.valid ? buf : "absent", from(12));
  line("loadavg.running", l.running, from(13));

  std::printf("[power]\n");
  tpowerstatus ps;
  sys.getpowerstatus(ps);
  line("power.acline", ps.aclinestatus, from(14));
  line("power.percent", ps.batterylifepercent, from(15));
  line("power.flag", ps.batteryflag, "128 = no battery, 8 = charging");
  line("power.lifetime", ps.batterylifetime, "seconds left, -1 = unknown");

  std::printf("[panels]\n");
  // The entries point at the panels in p through their common base, so one loop can print them all
  // and the objects keep their state from page to page.
  struct {
    const char* name;
    tgaugepanel* panel;
  } order[] = {{"cpuloadpanel", &p.cpu},          {"pagefaultcountpanel", &p.faults},
               {"allocatedmemorysizepanel", &p.allocated}, {"swapfilesizepanel", &p.swap},
               {"freememorysizepanel", &p.free},  {"diskcachesizepanel", &p.cache},
               {"batteryrestpanel", &p.battery},  {"passedtimepanel", &p.passed},
               {"threadcountpanel", &p.threads},  {"freesystemresourcepanel", &p.system}};
  for (auto& [name, g] : order) {
    // Painting comes before the getters, so that the title, position and value printed are those
    // of this page's paint.
    g->Paint();
    std::string source = "\"" + g->Title() + "\", position " + std::to_string(g->Position()) + " of " +
                         std::to_string(g->Max());
    textline(name, g->Value(), source.c_str());
  }
  // The battery panel has a second display mode, so it is switched, painted again and read again.
  // Mode 0 is restored because the same panel is used for the next page, where the loop above
  // expects its first mode.
  p.battery.setdisplaymode(1);
  p.battery.Paint();
  textline("batteryrestpanel.time", p.battery.Value(), "time mode");
  p.battery.setdisplaymode(0);
  // Flushing once per page lets a reader at the end of a pipe see the whole page before the wait
  // that follows. If it fails, the program exits here with code 1, without returning to the
  // caller.
  flushed();
}

}  // namespace

// Reads the three groups from the same statistics object that cpuusage and invalidate are called
// on. As an argument of dump it is evaluated before the page's first line is printed.
tfigures localfigures(tlinuxsystem& sys) {
  tprocstatistics& s = sys.procstatistics();
  tfigures f;
  f.m = s.meminfo();
  f.uptime = s.uptimeseconds();
  f.l = s.loadavg();
  return f;
}

// The exporter's response, read now; false after one line naming the URL and why.
bool scrape(const tsourceurl& source, tremotesystem& sys) {
  // why starts with the fetch's own error; when the response did arrive but update refuses it, the
  // message shows what update left there.
  thttpresult r = fetchnow(source.url);
  std::string why = r.error;
  if (r.ok && sys.update(r.body, why)) return true;
  std::fprintf(stderr, "statsdump: cannot read %s: %s\n", source.url.c_str(), why.c_str());
  return false;
}

// Prints pages from an exporter, each from the latest response that scrape put into sys. The first
// failed scrape ends the run with 1; pages already printed stand.
int remotemain(const tsourceurl& source, long interval, long count) {
  remotepage = true;
  tremotesystem sys;
  // sys is a local object, so the previous one has to be put back before this function returns;
  // otherwise the global pointer would dangle.
  tsysteminfo* before = setsysteminfo(&sys);
  int status = 0;
  {
    tpanels panels;
    panels.cpu.EasingDivisor = 1;
    // Evaluated anew at each call, so each page gets the figures of the response read last.
    auto figures = [&] { return tfigures{sys.meminfo(), sys.uptimeseconds(), sys.loadavg()}; };
    // One load figure needs a span: two responses half a second apart.
    const long wait = interval > 0 ? interval : long(tprocstatistics::cpuspanns / 1'000'000);
    if (!scrape(source, sys)) {
      status = 1;
    } else if (interval <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      if (!scrape(source, sys)) status = 1;
      else dump(sys, figures(), panels);
    } else {
      // The first page uses the response read above. With a count of 3 the loop prints three pages
      // with two waits and two more scrapes between them; a count of 0 goes on until a scrape
      // fails or the program is interrupted.
      for (long n = 0; count <= 0 || n < count; ++n) {
        if (n) std::printf("\n");
        dump(sys, figures(), panels);
        if (count > 0 && n + 1 >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        if (!scrape(source, sys)) {
          status = 1;
          break;
        }
      }
    }
  }
  setsysteminfo(before);
  return status;
}

int main(int argc, char** argv) {
  // 0 means not given, which is unambiguous because positive never returns less than 1.
  long interval = 0, count = 0;
  std::string proc = tlinuxsystem::defaultprocroot, sysroot = tlinuxsystem::defaultsysroot;
  bool haveinterval = false, remote = false, local = false;
  tsourceurl source;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop's own step then passes it. The next argument is taken
    // whatever it looks like: "--proc -i" names a folder "-i".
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
      local = true;
    } else if (a == "--sys") {
      sysroot = value();
      local = true;
    } else if (a == "--source") {
      const char* text = value();
      std::string why;
      if (!parsesourceurl(text, source, why)) usageerror("bad --source '" + std::string(text) + "': " + why);
      remote = true;
    } else if (a == "-h" || a == "--help") {
      // Help takes effect as soon as it is reached: a mistake before it has already ended the
      // program with 2, and arguments after it are not looked at.
      usage(stdout);
      flushed();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usageerror("unknown option '" + a + "'");
    } else {
      usageerror("unexpected argument '" + a + "'");
    }
  }
  // Decided after the whole line is read, because -n may stand before -i: "-n 3 -i 200" keeps 200,
  // while "-n 3" alone gets 1000 and so takes the repeating branch.
  if (count > 0 && !haveinterval) interval = defaultinterval;
  if (remote && local) usageerror("--source reads another machine: it takes no --proc or --sys");
  if (remote) {
    std::string why;
    if (!canfetch(why)) {
      std::fprintf(stderr, "statsdump: --source needs libcurl, which cannot be loaded: %s\n", why.c_str());
      return 1;
    }
    return remotemain(source, interval, count);
  }
  // Every counter comes from the --proc folder: one that cannot be read is
  // said, not left to a page of absent figures. The page still follows (it is
  // what the panels show on such a system), and the exit code tells.
  std::error_code ec;
  // With the error code the constructor reports a missing or forbidden folder in ec instead of
  // throwing; the iterator serves only as this test.
  std::filesystem::directory_iterator probe(proc, ec);
  const bool procreadable = !ec;
  if (!procreadable)
    std::fprintf(stderr, "statsdump: cannot read the --proc folder %s: %s\n", proc.c_str(), ec.message().c_str());
  tlinuxsystem sys(proc, sysroot);
  // Must come before the panels and the first dump, since counter reads through the installed
  // object.
  tsysteminfo* before = setsysteminfo(&sys);
  {
    tpanels panels;
    // The figures as the strip shows them once it has settled: no easing.
    panels.cpu.EasingDivisor = 1;
    if (interval <= 0) {
      // One load figure needs a span: sample, wait a quarter second, sample.
      sys.procstatistics().cpuusage();
      std::this_thread::sleep_for(std::chrono::nanoseconds(tprocstatistics::cpuspanns));
      // Comes after the wait, so that the dump takes a second sample instead of using the one from
      // before the sleep.
      sys.procstatistics().invalidate();
      dump(sys, localfigures(sys), panels);
    } else {
      for (long n = 0; count <= 0 || n < count; ++n) {
        if (n) std::printf("\n");
        dump(sys, localfigures(sys), panels);
        // Leaves before the wait, so the program ends right after its last page.
        if (count > 0 && n + 1 >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        sys.procstatistics().invalidate();
      }
    }
  }
  // The panels are gone by now and sys still exists, so nothing is left pointing at it when main
  // returns.
  setsysteminfo(before);
  return procreadable ? 0 : 1;
}
