// One power supply as the kernel describes it (a battery, the mains), and the
// rule that makes the machine's power status of all of them: shared by the
// local system (sysfs) and a remote one (its exporter's figures).
#pragma once
#include <string>
#include <vector>

#include "platform/os/sysinfo.h"

struct tpowersupply {
  std::string type, scope, status;  // "Battery", "Mains"...; "Device" for a mouse's; "Charging"...
  bool hasonline = false, haspresent = false, hascapacity = false;
  long long online = 0, present = 1, capacity = 0;
  // energy_* (µWh) when energy is set, else charge_* (µAh); all 0 when neither is known.
  bool energy = false;
  long long full = 0, now = 0, power = 0;
};

// The status of the supplies together; no battery is not a failure.
void powerstatusof(const std::vector<tpowersupply>& supplies, tpowerstatus& status);
