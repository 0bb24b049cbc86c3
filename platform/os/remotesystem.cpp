/*
 * Turns one metrics text per update into the structures of tprocstatistics, whose static rules
 * then work out memory status, counters and CPU load. update gathers memory figures, CPU seconds
 * and power supplies in locals and replaces the members only once the memory figures are found. A
 * failed response goes through lose, after which memory, power, uptime and counters answer as
 * unknown. CPU load is a difference between two responses, so the last totals wait in cpu_ for the
 * next one. Uptime is carried forward from the last response with clock_.
 */
#include "platform/os/remotesystem.h"

#include <time.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/os/metricsparser.h"
#include "platform/os/powersupply.h"
#include "platform/os/resourcemeter.h"

namespace {

std::int64_t monotonicns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A count or byte figure: NaN, infinities and negatives are no figure.
bool count(const tmetricsparser& m, std::string_view name, std::uint64_t& v) {
  double d = 0;
  // On false v keeps the value the caller gave it, which is why update can ignore the result for
  // optional figures.
  if (!m.value(name, d) || !std::isfinite(d) || d < 0) return false;
  v = d >= 1.8e19 ? UINT64_MAX : std::uint64_t(std::llround(d));
  return true;
}

// /proc/stat's "cpu" fields, in the order the local source keeps them.
constexpr const char* cpumodes[8] = {"user", "nice", "system", "idle", "iowait", "irq", "softirq", "steal"};
// The kernel's USER_HZ: the exporter divides /proc/stat's ticks by it.
constexpr double userhz = 100;

}  // namespace

tremotesystem::tremotesystem() : clock_(monotonicns) {}

void tremotesystem::lose() {
  // With known_ false the next good response measures CPU load from boot again, not across the
  // gap. power_ may keep old content, since getpowerstatus tests the flags first.
  known_ = false;
  meminfo_ = {};
  vmstat_ = {};
  cpu_ = {};
  loadavg_ = {};
  cpuvalue_ = -1;
  threads_ = -1;
  uptime_ = -1;
  haspower_ = false;
}

bool tremotesystem::update(std::string_view text, std::string& error) {
  tmetricsparser m;
  if (!m.parse(text)) {
    error = "not an exporter's metrics (" + m.error() + ")";
    lose();
    return false;
  }
  tprocstatistics::tmeminfo mi;
  bool hastotal = count(m, "node_memory_MemTotal_bytes", mi.total);
  bool hasfree = count(m, "node_memory_MemFree_bytes", mi.free);
  mi.hasavailable = count(m, "node_memory_MemAvailable_bytes", mi.available);
  count(m, "node_memory_Buffers_bytes", mi.buffers);
  count(m, "node_memory_Cached_bytes", mi.cached);
  mi.hasswap = count(m, "node_memory_SwapTotal_bytes", mi.swaptotal);
  count(m, "node_memory_SwapFree_bytes", mi.swapfree);
  mi.hascommitted = count(m, "node_memory_Committed_AS_bytes", mi.committed);
  mi.valid = hastotal && hasfree;
  if (!mi.valid) {
    error = "no node_memory_MemTotal_bytes and node_memory_MemFree_bytes (not a node exporter?)";
    lose();
    return false;
  }
  // Estimates a missing available figure as free + buffers + cached, and caps free swap at the
  // swap total so that swap in use, a subtraction of unsigned values, cannot wrap.
  tprocstatistics::complete(mi);

  tprocstatistics::tvmstat vs;
  vs.haspgmajfault = count(m, "node_vmstat_pgmajfault", vs.pgmajfault);
  vs.haspswpout = count(m, "node_vmstat_pswpout", vs.pswpout);
  count(m, "node_vmstat_pswpin", vs.pswpin);
  vs.valid = vs.haspgmajfault && vs.haspswpout;

  // Every CPU's seconds in each mode, added up as the kernel's "cpu" line adds them.
  double seconds[8] = {};
  bool anycpu = false;
  // energy_full, energy now, charge_full, charge now, power now of each supply.
  struct tsupplyfigures {
    tpowersupply supply;
    bool has[5] = {};
    long long figure[5] = {};
  };
  std::map<std::string, tsupplyfigures> supplies;
  for (const tmetricsparser::tsample& s : m.samples()) {
    if (s.name == "node_cpu_seconds_total") {
      const std::string* mode = s.label("mode");
      if (!mode || !std::isfinite(s.value) || s.value < 0) continue;
      for (int i = 0; i < 8; ++i)
        if (*mode == cpumodes[i]) {
          seconds[i] += s.value;
          anycpu = true;
        }
      continue;
    }
    if (!s.name.starts_with("node_power_supply_")) continue;
    const std::string* which = s.label("power_supply");
    if (!which) continue;
    // The first sample naming a supply creates its entry, so its figures may arrive in any order
    // and are judged together after the loop.
    tsupplyfigures& p = supplies[*which];
    // 18 is the length of "node_power_supply_": "node_power_supply_online" leaves "online".
    std::string_view field = std::string_view(s.name).substr(18);
    if (field == "info") {
      // The sysfs texts are labels of the info sample.
      if (const std::string* v = s.label("type")) p.supply.type = *v;
      if (const std::string* v = s.label("scope")) p.supply.scope = *v;
      if (const std::string* v = s.label("status")) p.supply.status = *v;
      continue;
    }
    if (!std::isfinite(s.value)) continue;
    // The exporter gives sysfs's µWh, µAh and µW in Wh, Ah and W.
    const long long micro = std::llround(s.value * 1e6);
    if (field == "online") p.supply.hasonline = true, p.supply.online = std::llround(s.value);
    else if (field == "present") p.supply.haspresent = true, p.supply.present = std::llround(s.value);
    else if (field == "capacity") p.supply.hascapacity = true, p.supply.capacity = std::llround(s.value);
    else if (field == "energy_full") p.has[0] = true, p.figure[0] = micro;
    else if (field == "energy_watthour") p.has[1] = true, p.figure[1] = micro;
    else if (field == "charge_full") p.has[2] = true, p.figure[2] = micro;
    else if (field == "charge_ampere") p.has[3] = true, p.figure[3] = micro;
    else if (field == "power_watt") p.has[4] = true, p.figure[4] = micro;
  }
  tprocstatistics::tcputimes cpu;
  if (anycpu) {
    // Rounded once after adding up all CPUs, so fractions are not lost per CPU: 12.34 seconds
    // become 1234 ticks.
    for (int i = 0; i < 8; ++i) cpu.field[i] = std::uint64_t(std::llround(seconds[i] * userhz));
    cpu.valid = true;
  }

  // Only a response that carried the memory figures counts: the rest may be missing.
  if (cpu.valid) {
    // The first response: the load since boot, as the local source's first sample.
    const int v = tprocstatistics::busypercent(known_ ? cpu_ : tprocstatistics::tcputimes{}, cpu);
    // A negative v means that no tick was counted, and the earlier load stands. With 200 ticks
    // passed, 150 of them idle or iowait, v is (50 * 100 + 100) / 200 = 25.
    if (v >= 0) cpuvalue_ = v;
  } else {
    cpuvalue_ = -1;
  }
  // Replaced only after the comparison above, which needs the previous totals.
  cpu_ = cpu;
  meminfo_ = mi;
  vmstat_ = vs;

  std::uint64_t threads = 0;
  threads_ = count(m, "node_processes_threads", threads) ? std::int64_t(std::min<std::uint64_t>(threads, INT64_MAX)) : -1;

  double now = 0, boot = 0;
  // Both times come from the remote machine, so a clock that differs from ours does not matter:
  // 5000 now and 2000 at boot give 3000 seconds.
  uptime_ = m.value("node_time_seconds", now) && m.value("node_boot_time_seconds", boot) && std::isfinite(now) &&
                    std::isfinite(boot) && now >= boot
                ? now - boot
                : -1;
  uptimeat_ = clock_();

  tprocstatistics::tloadavg l;
  l.valid = m.value("node_load1", l.load1) && m.value("node_load5", l.load5) && m.value("node_load15", l.load15);
  // entities takes the thread count, so threads_ must be set before this; the number running is
  // marked unknown.
  if (l.valid) {
    l.entities = threads_;
    l.running = -1;
  }
  loadavg_ = l;

  std::vector<tpowersupply> list;
  for (auto& [name, p] : supplies) {
    // The type comes from the info sample; a supply without one cannot be classified and is left
    // out.
    if (p.supply.type.empty()) continue;
    // As sysfs is read: energy when both energy figures are there, else charge.
    if (p.has[0] && p.has[1]) {
      p.supply.energy = true;
      p.supply.full = p.figure[0];
      p.supply.now = p.figure[1];
      p.supply.power = p.has[4] ? p.figure[4] : 0;
    } else if (p.has[2] && p.has[3]) {
      // Charge is in µAh, which the µW power figure does not match, so power is not taken over
      // here.
      p.supply.full = p.figure[2];
      p.supply.now = p.figure[3];
    }
    list.push_back(p.supply);
  }
  powerstatusof(list, power_);
  haspower_ = true;
  // Set last, because the CPU step above must still see whether an earlier response was good.
  known_ = true;
  return true;
}

tosversion tremotesystem::getversion() { return {}; }

bool tremotesystem::getmemorystatus(tmemorystatus& status) {
  // An empty tmeminfo makes memorystatus clear status and return false, the same answer as for
  // missing figures.
  return tprocstatistics::memorystatus(known_ ? meminfo_ : tprocstatistics::tmeminfo{}, status);
}

bool tremotesystem::getpowerstatus(tpowerstatus& status) {
  status = {};
  if (!known_ || !haspower_) return false;
  status = power_;
  return true;
}

std::uint32_t tremotesystem::gettickcount() { return boottickcount(); }

double tremotesystem::uptimeseconds() {
  if (!known_ || uptime_ < 0) return -1;
  // Adds the local time passed since the response: 3000 seconds then and 2.5 seconds on the clock
  // give 3002.5.
  return uptime_ + double(clock_() - uptimeat_) / 1e9;
}

std::int64_t tremotesystem::uptimems() {
  double s = uptimeseconds();
  return s < 0 ? -1 : std::int64_t(s * 1000);
}

bool tremotesystem::readcounter(std::string_view name, std::int64_t& value) {
  if (!known_) return false;
  // memorycounter expects the bare name, so the four characters of the prefix are cut off. On
  // false, value is left as it was.
  if (name.starts_with("VMM\\")) return tprocstatistics::memorycounter(name.substr(4), meminfo_, vmstat_, value);
  if (name == "KERNEL\\CPUUsage") {
    if (cpuvalue_ < 0) return false;
    value = cpuvalue_;
    return true;
  }
  if (name == "KERNEL\\Threads") {
    if (threads_ < 0) return false;
    value = threads_;
    return true;
  }
  return false;
}

std::unique_ptr<tresourcemeter> tremotesystem::loadresourcemeter() { return nullptr; }
