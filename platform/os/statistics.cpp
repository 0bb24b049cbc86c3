#include "platform/os/statistics.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/sysinfo.h"

namespace {

std::int64_t monotonicns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

const char* skipblanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// Decimal digits at p; false when there are none. Saturates instead of wrapping.
bool parseunsigned(const char*& p, std::uint64_t& v) {
  if (*p < '0' || *p > '9') return false;
  std::uint64_t r = 0;
  while (*p >= '0' && *p <= '9') {
    unsigned d = unsigned(*p++ - '0');
    r = r > (UINT64_MAX - d) / 10 ? UINT64_MAX : r * 10 + d;
  }
  v = r;
  return true;
}

const char* nextline(const char* p) {
  while (*p && *p != '\n') ++p;
  return *p ? p + 1 : p;
}

// "12.34" as a double, enough for load averages and uptime.
bool parsedecimal(const char*& p, double& v) {
  std::uint64_t whole = 0;
  if (!parseunsigned(p, whole)) return false;
  double r = double(whole);
  if (*p == '.') {
    ++p;
    double scale = 0.1;
    while (*p >= '0' && *p <= '9') {
      r += (*p++ - '0') * scale;
      scale /= 10;
    }
  }
  v = r;
  return true;
}

bool keyis(const char* line, const char* key, std::size_t keylen) {
  return std::strncmp(line, key, keylen) == 0;
}

std::uint64_t saturatingkb(std::uint64_t kb) { return kb > UINT64_MAX / 1024 ? UINT64_MAX : kb * 1024; }

std::int64_t tosigned(std::uint64_t v) { return v > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(v); }

}  // namespace

tprocstatistics::tprocstatistics(std::string procroot) : root_(std::move(procroot)), clock_(monotonicns) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

tprocstatistics::~tprocstatistics() {
  for (tfile* f : {&meminfofile_, &vmstatfile_, &loadavgfile_, &statfile_, &uptimefile_})
    if (f->fd >= 0) close(f->fd);
}

void tprocstatistics::invalidate() {
  for (tfile* f : {&meminfofile_, &vmstatfile_, &loadavgfile_, &statfile_, &uptimefile_}) f->hasread = false;
  cpusampleat_ = INT64_MIN / 2;
}

bool tprocstatistics::due(const tfile& f, std::int64_t now) const {
  return !f.hasread || now - f.readat >= std::max(freshness_, f.span) || now < f.readat;
}

bool tprocstatistics::takedue(tfile& f) {
  std::int64_t now = clock_();
  if (!due(f, now)) return false;
  f.hasread = true;
  f.readat = now;
  return true;
}

long tprocstatistics::readfile(tfile& f, char* buf, long size) {
  // The files stay open: a read from offset 0 makes the kernel write them anew.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (f.fd < 0) {
      std::string path = root_ + "/" + f.name;
      f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (f.fd < 0) return -1;
    }
    long got = 0;
    bool failed = false;
    while (got < size - 1) {
      const std::size_t want = std::size_t(size - 1 - got);
      ssize_t n = pread(f.fd, buf + got, want, got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed = true;
        break;
      }
      got += n;
      // A short read is the end: the kernel writes a /proc file whole, and asking
      // once more at its end would make it write the file a second time.
      if (n == 0 || std::size_t(n) < want) break;
    }
    if (!failed) {
      buf[got] = '\0';
      return got;
    }
    // The file went away under us (a vanished mount, a replaced fixture): reopen once.
    close(f.fd);
    f.fd = -1;
  }
  return -1;
}

const tprocstatistics::tmeminfo& tprocstatistics::meminfo() {
  if (!takedue(meminfofile_)) return meminfo_;
  char buf[8192];
  tmeminfo m;
  if (readfile(meminfofile_, buf, sizeof buf) > 0) {
    bool hastotal = false, hasfree = false;
    int found = 0;  // the eight lines read stand in the first third of the file: stop after them
    for (const char* p = buf; *p && found < 8; p = nextline(p)) {
      const char* colon = std::strchr(p, ':');
      if (!colon) break;
      std::size_t len = std::size_t(colon - p);
      const char* v = skipblanks(colon + 1);
      std::uint64_t kb = 0;
      if (!parseunsigned(v, kb)) continue;
      std::uint64_t bytes = saturatingkb(kb);
      auto is = [&](const char* key) { return len == std::strlen(key) && keyis(p, key, len); };
      ++found;
      if (is("MemTotal")) m.total = bytes, hastotal = true;
      else if (is("MemFree")) m.free = bytes, hasfree = true;
      else if (is("MemAvailable")) m.available = bytes, m.hasavailable = true;
      else if (is("Buffers")) m.buffers = bytes;
      else if (is("Cached")) m.cached = bytes;
      else if (is("SwapTotal")) m.swaptotal = bytes, m.hasswap = true;
      else if (is("SwapFree")) m.swapfree = bytes;
      else if (is("Committed_AS")) m.committed = bytes, m.hascommitted = true;
      else --found;
    }
    m.valid = hastotal && hasfree;
    complete(m);
  }
  meminfo_ = m;
  return meminfo_;
}

const tprocstatistics::tvmstat& tprocstatistics::vmstat() {
  if (!takedue(vmstatfile_)) return vmstat_;
  char buf[16384];
  tvmstat s;
  if (readfile(vmstatfile_, buf, sizeof buf) > 0) {
    for (const char* p = buf; *p; p = nextline(p)) {
      // Only the lines starting with "p" matter; skip the rest quickly.
      if (*p != 'p') continue;
      const char* space = std::strchr(p, ' ');
      if (!space) break;
      std::size_t len = std::size_t(space - p);
      const char* v = space + 1;
      std::uint64_t n = 0;
      if (!parseunsigned(v, n)) continue;
      if (len == 10 && keyis(p, "pgmajfault", 10)) s.pgmajfault = n, s.haspgmajfault = true;
      else if (len == 7 && keyis(p, "pswpout", 7)) s.pswpout = n, s.haspswpout = true;
      else if (len == 6 && keyis(p, "pswpin", 6)) s.pswpin = n;
    }
    s.valid = s.haspgmajfault && s.haspswpout;
  }
  vmstat_ = s;
  return vmstat_;
}

const tprocstatistics::tloadavg& tprocstatistics::loadavg() {
  if (!takedue(loadavgfile_)) return loadavg_;
  char buf[256];
  tloadavg l;
  if (readfile(loadavgfile_, buf, sizeof buf) > 0) {
    const char* p = skipblanks(buf);
    std::uint64_t running = 0, entities = 0;
    if (parsedecimal(p, l.load1) && *p == ' ' && parsedecimal(p = skipblanks(p), l.load5) && *p == ' ' &&
        parsedecimal(p = skipblanks(p), l.load15) && *p == ' ' && parseunsigned(p = skipblanks(p), running) &&
        *p++ == '/' && parseunsigned(p, entities)) {
      l.running = tosigned(running);
      l.entities = tosigned(entities);
      l.valid = true;
    }
  }
  loadavg_ = l;
  return loadavg_;
}

double tprocstatistics::uptimeseconds() {
  char buf[256];
  uptimefile_.hasread = true;
  uptimefile_.readat = clock_();
  if (readfile(uptimefile_, buf, sizeof buf) <= 0) return -1;
  const char* p = skipblanks(buf);
  double v = 0;
  return parsedecimal(p, v) ? v : -1;
}

bool tprocstatistics::samplecpu(tcputimes& t) {
  // Only the first line is needed; the kernel writes the rest anyway.
  char buf[2048];
  statfile_.hasread = true;
  statfile_.readat = clock_();
  if (readfile(statfile_, buf, sizeof buf) <= 0) return false;
  if (std::strncmp(buf, "cpu ", 4) != 0) return false;
  const char* p = buf + 4;
  int n = 0;
  for (; n < 8; ++n) {
    p = skipblanks(p);
    if (!parseunsigned(p, t.field[n])) break;
  }
  // Kernels before 2.6.11 have no steal field; before 2.6 only four fields.
  if (n < 4) return false;
  for (; n < 8; ++n) t.field[n] = 0;
  t.valid = true;
  return true;
}

int tprocstatistics::busypercent(const tcputimes& from, const tcputimes& to) {
  // In 128 bits: eight counters near 2^64 (a fixture, a counter the kernel never wraps) neither
  // wrap the sum nor the product, so busy stays within total and the load within 100.
  unsigned __int128 total = 0, idle = 0;
  for (int i = 0; i < 8; ++i) {
    // A counter that went backwards (a CPU taken offline) adds nothing.
    std::uint64_t d = !from.valid ? to.field[i] : to.field[i] > from.field[i] ? to.field[i] - from.field[i] : 0;
    total += d;
    if (i == 3 || i == 4) idle += d;
  }
  if (total == 0) return -1;
  return int(((total - idle) * 100 + total / 2) / total);
}

int tprocstatistics::cpuusage() {
  std::int64_t now = clock_();
  if (cpuprev_.valid && now - cpusampleat_ < cpuspanns && now >= cpusampleat_) return cpuvalue_;
  tcputimes cur;
  if (!samplecpu(cur)) return cpuvalue_;
  cpusampleat_ = now;
  // First sample: the load since boot, until a span has been measured.
  const int v = busypercent(cpuprev_, cur);
  cpuprev_ = cur;
  if (v >= 0) cpuvalue_ = v;  // no tick elapsed: keep the last figure
  return cpuvalue_;
}

bool tprocstatistics::memorycounter(std::string_view c, const tmeminfo& m, const tvmstat& s, std::int64_t& value) {
  if (c == "cPageIns" || c == "cPageOuts") {
    if (!s.valid) return false;
    value = tosigned(c == "cPageIns" ? s.pgmajfault : s.pswpout);
    return true;
  }
  if (!m.valid) return false;
  if (c == "cpgFree") value = tosigned(m.free);
  else if (c == "cpgDiskcache") value = tosigned(m.available > m.free ? m.available - m.free : 0);
  else if (c == "cpgSwapfileInUse" && m.hasswap) value = tosigned(m.swaptotal - m.swapfree);
  else if (c == "cpgSwapfile" && m.hasswap) value = tosigned(m.swaptotal);
  else if (c == "cpgCommit" && m.hascommitted) value = tosigned(m.committed);
  else return false;
  return true;
}

bool tprocstatistics::memorystatus(const tmeminfo& m, tmemorystatus& status) {
  status = {};
  if (!m.valid) return false;
  status.totalphys = m.total;
  status.availphys = m.available;
  status.totalpagefile = m.swaptotal;
  status.availpagefile = m.swapfree;
  return true;
}

void tprocstatistics::complete(tmeminfo& m) {
  if (m.valid && !m.hasavailable) {
    // Kernels before 3.14: the same estimate free(1) made then.
    m.available = m.free + m.buffers + m.cached;
    m.hasavailable = true;
  }
  if (m.swapfree > m.swaptotal) m.swapfree = m.swaptotal;
}

bool tprocstatistics::readcounter(std::string_view name, std::int64_t& value) {
  if (name.starts_with("VMM\\")) {
    std::string_view c = name.substr(4);
    const bool paging = c == "cPageIns" || c == "cPageOuts";
    // Only the table the counter comes from is read.
    return memorycounter(c, paging ? tmeminfo{} : meminfo(), paging ? vmstat() : tvmstat{}, value);
  }
  if (name == "KERNEL\\CPUUsage") {
    int v = cpuusage();
    if (v < 0) return false;
    value = v;
    return true;
  }
  if (name == "KERNEL\\Threads") {
    const tloadavg& l = loadavg();
    if (!l.valid) return false;
    value = l.entities;
    return true;
  }
  return false;
}

bool tregistry::openkey(const std::string& key) {
  key_ = tkey::none;
  // The NT line has no dynamic statistics.
  if (root_ != HKEY_DYN_DATA || systeminfo().getversion().platformid == VER_PLATFORM_WIN32_NT) return false;
  if (key == "PerfStats\\StatData") key_ = tkey::statdata;
  else if (key == "PerfStats\\StartStat") key_ = tkey::startstat;
  else if (key == "PerfStats\\StopStat") key_ = tkey::stopstat;
  return key_ != tkey::none;
}

bool tregistry::readbinarydata(std::string_view name, std::int64_t& value) {
  if (key_ == tkey::none) return false;
  tstatisticsprovider& p = systeminfo().statistics();
  if (key_ == tkey::startstat) p.startcounter(name);
  else if (key_ == tkey::stopstat) p.stopcounter(name);
  return p.readcounter(name, value);
}
