// Another machine's figures, read from its Prometheus node exporter's /metrics
// text: the same statistics, memory and power figures the local system serves,
// each taken from the exporter's counterpart and mapped by the same rules, so
// that a machine's own exporter reads as its /proc does. Until the first
// response, and from a failed one until the next good one, every figure is
// unknown. Fed from outside (the fetch lives elsewhere): this only reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"

class tremotesystem : public tsysteminfo, public tstatisticsprovider {
 public:
  tremotesystem();

  // Takes the figures of one response; false (every figure unknown, why in
  // error) when it is not the exporter's text or lacks its memory figures.
  bool update(std::string_view metrics, std::string& error);
  // The exporter could not be read: every figure is unknown until the next update.
  void lose();
  bool known() const { return known_; }

  // tsysteminfo
  tosversion getversion() override;
  bool getmemorystatus(tmemorystatus& status) override;
  bool getpowerstatus(tpowerstatus& status) override;
  // This machine's tick count: the panels time their own intervals with it.
  std::uint32_t gettickcount() override;
  // The remote machine's uptime, moving on between responses; -1 when unknown.
  std::int64_t uptimems() override;
  tstatisticsprovider& statistics() override { return *this; }
  // No resource meter of the other machine: the free-resource panels stay unknown.
  std::unique_ptr<tresourcemeter> loadresourcemeter() override;

  // tstatisticsprovider
  bool readcounter(std::string_view name, std::int64_t& value) override;
  void startcounter(std::string_view) override {}
  void stopcounter(std::string_view) override {}

  // The figures as the local source keeps them.
  const tprocstatistics::tmeminfo& meminfo() const { return meminfo_; }
  const tprocstatistics::tvmstat& vmstat() const { return vmstat_; }
  const tprocstatistics::tcputimes& cputimes() const { return cpu_; }
  const tprocstatistics::tloadavg& loadavg() const { return loadavg_; }
  // -1 when unknown.
  int cpuusage() const { return known_ ? cpuvalue_ : -1; }
  std::int64_t threads() const { return known_ ? threads_ : -1; }
  double uptimeseconds();

  // Clock in nanoseconds; tests replace it to step time.
  void setclock(std::int64_t (*clock)()) { clock_ = clock; }

 private:
  bool known_ = false;
  tprocstatistics::tmeminfo meminfo_;
  tprocstatistics::tvmstat vmstat_;
  tprocstatistics::tcputimes cpu_;
  tprocstatistics::tloadavg loadavg_;
  int cpuvalue_ = -1;
  std::int64_t threads_ = -1;
  double uptime_ = -1;         // seconds at the response
  std::int64_t uptimeat_ = 0;  // clock at the response
  bool haspower_ = false;
  tpowerstatus power_;
  std::int64_t (*clock_)();
};
