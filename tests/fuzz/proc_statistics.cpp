// The /proc readers on arbitrary file contents: the input is cut at NUL bytes
// into meminfo, vmstat, loadavg, stat and uptime. Every counter is asked for,
// twice, so the second sample works against the first.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/statistics.h"

namespace {
std::string& root() {
  static std::string r = [] {
    char tmpl[] = "/tmp/quellix-fuzz-proc-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) std::abort();
    return std::string(d);
  }();
  return r;
}

void put(const std::string& name, std::string_view content) {
  int fd = open((root() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  if (!content.empty() && write(fd, content.data(), content.size()) < 0) std::abort();
  close(fd);
}

std::int64_t clockns = 0;
std::int64_t fakeclock() { return clockns; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* names[] = {"meminfo", "vmstat", "loadavg", "stat", "uptime"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* n : names) {
    std::size_t cut = rest.find('\0');
    put(n, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  tprocstatistics stats(root());
  stats.setclock(fakeclock);
  static const char* counters[] = {"KERNEL\\CPUUsage",      "KERNEL\\Threads",    "VMM\\cPageIns",
                                   "VMM\\cPageOuts",        "VMM\\cpgFree",       "VMM\\cpgDiskcache",
                                   "VMM\\cpgSwapfileInUse", "VMM\\cpgSwapfile",   "VMM\\cpgCommit",
                                   "VMM\\nothing",          "KERNEL\\"};
  for (int round = 0; round < 2; ++round) {
    clockns += 300'000'000;  // past the CPU span, so the second round takes a new sample
    std::int64_t v;
    for (const char* c : counters) stats.readcounter(c, v);
    stats.meminfo();
    stats.vmstat();
    stats.loadavg();
    stats.uptimeseconds();
    stats.invalidate();
  }
  return 0;
}
