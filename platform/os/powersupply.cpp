#include "platform/os/powersupply.h"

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
      b.percent = 100.0 * double(b.now) / double(b.full);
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
}
