// The dynamic statistics the monitor panels read: counters named by group and
// counter ("KERNEL\CPUUsage", "VMM\cpgFree"), served from /proc, and the
// registry-style access the panels open them through.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/sysinfo.h"

class tstatisticsprovider {
 public:
  virtual ~tstatisticsprovider() = default;
  // False when the counter is unknown or cannot be read now; value unchanged then.
  virtual bool readcounter(std::string_view name, std::int64_t& value) = 0;
  // Starting and stopping a counter's collection.
  virtual void startcounter(std::string_view name) = 0;
  virtual void stopcounter(std::string_view name) = 0;
};

// Counters from a /proc tree. Memory counters are byte counts. Each file is
// read at most once per refresh: reads within `freshness` of the last one of
// the same file reuse it, so the panels of one timer tick share one read.
// The memory and paging figures (meminfo, vmstat) are kept for
// `memoryspanns`: the kernel folds its per-CPU page counts into them about
// once a second (vm.stat_interval), so two reads a second see each fold
// within half a second, and a read costs 10 to 30 microseconds.
class tprocstatistics : public tstatisticsprovider {
 public:
  static constexpr std::int64_t defaultfreshnessns = 8'000'000;
  // CPU load is measured over at least this span, so that frequent reads do
  // not quantise it to 0 or 100. Half a second: the panel eases its figure
  // over about a second anyway (90 % of a step shows 0.2 s later than with a
  // quarter second), and a read of /proc/stat costs the kernel 25 to 75
  // microseconds (it writes every interrupt count of every CPU).
  static constexpr std::int64_t cpuspanns = 500'000'000;
  static constexpr std::int64_t memoryspanns = 500'000'000;

  struct tmeminfo {
    bool valid = false;  // MemTotal and MemFree were there
    std::uint64_t total = 0, free = 0, available = 0, buffers = 0, cached = 0;
    std::uint64_t swaptotal = 0, swapfree = 0, committed = 0;
    bool hasavailable = false, hasswap = false, hascommitted = false;
  };
  struct tvmstat {
    bool valid = false;
    std::uint64_t pgmajfault = 0, pswpin = 0, pswpout = 0;
    bool haspgmajfault = false, haspswpout = false;
  };
  struct tloadavg {
    bool valid = false;
    double load1 = 0, load5 = 0, load15 = 0;
    std::int64_t running = 0, entities = 0;
  };
  // The aggregate "cpu" line: user nice system idle iowait irq softirq steal.
  struct tcputimes {
    bool valid = false;
    std::uint64_t field[8] = {};
  };

  explicit tprocstatistics(std::string procroot = "/proc");
  ~tprocstatistics() override;
  tprocstatistics(const tprocstatistics&) = delete;
  tprocstatistics& operator=(const tprocstatistics&) = delete;

  bool readcounter(std::string_view name, std::int64_t& value) override;
  // Nothing to start or stop: the kernel keeps its counters all the time.
  void startcounter(std::string_view) override {}
  void stopcounter(std::string_view) override {}

  const tmeminfo& meminfo();
  const tvmstat& vmstat();
  const tloadavg& loadavg();
  // Percent of all CPUs busy (idle and iowait count as idle); -1 before the
  // first successful read. Kept between samples and when no tick elapsed.
  int cpuusage();
  // Seconds since boot from uptime, -1 when unreadable.
  double uptimeseconds();
  const tcputimes& lastcputimes() const { return cpuprev_; }

  // The rules every source of these figures shares, so that another machine's
  // figures read as this one's. A memory or paging counter ("VMM\\cpgFree")
  // from the two tables; false when unknown or not there.
  static bool memorycounter(std::string_view counter, const tmeminfo& m, const tvmstat& s, std::int64_t& value);
  // Percent busy between two samples (idle and iowait count as idle; a field
  // that went backwards adds nothing); from an invalid sample, since boot.
  // -1 when no tick elapsed.
  static int busypercent(const tcputimes& from, const tcputimes& to);
  // The free(1) estimate for kernels without MemAvailable, and the swap held to its total.
  static void complete(tmeminfo& m);
  // The memory status the table gives; cleared and false when the table is not valid.
  static bool memorystatus(const tmeminfo& m, tmemorystatus& status);

  const std::string& procroot() const { return root_; }
  void setfreshness(std::int64_t ns) { freshness_ = ns; }
  // The next request of every file reads it again (and takes a CPU sample).
  void invalidate();
  // Clock in nanoseconds; tests replace it to step time.
  void setclock(std::int64_t (*clock)()) { clock_ = clock; }

 private:
  struct tfile {
    const char* name;
    std::int64_t span = 0;  // kept at least this long, however fresh the others
    int fd = -1;
    std::int64_t readat = 0;
    bool hasread = false;
  };
  // Reads the file into buf (NUL-terminated); length, or -1 when unreadable.
  long readfile(tfile& f, char* buf, long size);
  bool due(const tfile& f, std::int64_t now) const;
  // True when the file must be read again now; it then counts as read at this moment.
  bool takedue(tfile& f);
  bool samplecpu(tcputimes& t);

  std::string root_;
  std::int64_t freshness_ = defaultfreshnessns;
  std::int64_t (*clock_)();
  tfile meminfofile_{"meminfo", memoryspanns}, vmstatfile_{"vmstat", memoryspanns}, loadavgfile_{"loadavg"}, statfile_{"stat"},
      uptimefile_{"uptime"};
  tmeminfo meminfo_;
  tvmstat vmstat_;
  tloadavg loadavg_;
  tcputimes cpuprev_;
  std::int64_t cpusampleat_ = 0;
  int cpuvalue_ = -1;
};

// Root key of the dynamic statistics.
constexpr std::uint32_t HKEY_DYN_DATA = 0x80000006;

// A key of the dynamic statistics: "PerfStats\StatData" reads counters,
// "PerfStats\StartStat" and "PerfStats\StopStat" start and stop them as they
// are read. Other roots and keys have no values.
class tregistry {
 public:
  explicit tregistry(std::uint32_t root = HKEY_DYN_DATA) : root_(root) {}
  tregistry(const tregistry&) = delete;
  tregistry& operator=(const tregistry&) = delete;

  // Never creates a key; false when it does not exist.
  bool openkey(const std::string& key);
  void closekey() { key_ = tkey::none; }
  bool isopen() const { return key_ != tkey::none; }
  // The counter's value; false (value unchanged) when nothing was read.
  bool readbinarydata(std::string_view name, std::int64_t& value);

 private:
  enum class tkey { none, statdata, startstat, stopstat };
  std::uint32_t root_;
  tkey key_ = tkey::none;
};
