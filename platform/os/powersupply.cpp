#include "platform/os/powersupply.h"

#include <algorithm>
#include <climits>

namespace {
struct tbattery {
  double percent = -1;
  long long full = 0, now = 0, power = 0;
  bool energy = false;
  std::string status;
};
}  // namespace

void powerstatusof(const std::vector<tpowersupply>& supplies, tpowerstatus& status) {
  status = {};
  std::vector<tbattery> batteries;
  bool sawline = false, lineonline = false;
  for (const tpowersupply& s : supplies) {
    // Batteries of mice and keyboards say nothing about this machine's power.
    if (s.scope == "Device") continue;
    if (s.type != "Battery") {
      if (s.hasonline) {
        sawline = true;
        if (s.online == 1) lineonline = true;
      }
      continue;
    }
    if (s.haspresent && s.present == 0) continue;
    tbattery b;
    b.status = s.status;
    b.energy = s.energy;
    b.full = s.full;
    b.now = s.now;
    b.power = s.energy ? s.power : 0;
    if (s.hascapacity && s.capacity >= 0)
      b.percent = double(s.capacity > 100 ? 100 : s.capacity);
    else if (b.full > 0 && b.now >= 0)
      // A stale energy_full below energy_now (a worn battery's old figure) still means full.
      b.percent = std::min(100.0, 100.0 * double(b.now) / double(b.full));
    if (b.percent < 0) continue;  // a battery that tells nothing
    batteries.push_back(b);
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
    return;
  }
  // Weighted by capacity when every battery tells it in the same unit.
  bool weighted = true;
  for (const tbattery& b : batteries)
    if (b.full <= 0 || b.energy != batteries.front().energy) weighted = false;
  // In doubles: a few figures near the top of long long would overflow a sum of them.
  double sum = 0, weights = 0, nowsum = 0, powersum = 0;
  for (const tbattery& b : batteries) {
    double w = weighted ? double(b.full) : 1.0;
    sum += b.percent * w;
    weights += w;
    nowsum += double(b.now);
    powersum += double(b.power);
  }
  int percent = int(std::clamp(sum / weights + 0.5, 0.0, 100.0));
  status.batterylifepercent = std::uint8_t(percent);
  status.batteryflag = charging ? BATTERY_FLAG_CHARGING : percent > 66 ? 1 : percent < 5 ? 4 : percent < 33 ? 2 : 0;
  // A trickle of power_now makes years of charge: the longest time the field holds.
  if (discharging && weighted && batteries.front().energy && powersum > 0 && nowsum >= 0)
    status.batterylifetime = std::int32_t(std::min(nowsum / powersum * 3600.0, double(INT32_MAX)));
}
