/*
 * Shows the battery level or a running time extrapolated from how long the last drop took.
 * LastLevel and LevelTick mark the latest level change and move together, while RestSeconds keeps
 * the estimate made at the latest drop. Between drops Paint subtracts the time since LevelTick,
 * which makes the countdown run without a new estimate. UpdateReading compares readings in percent
 * mode but passes every call on in time mode.
 */
#include "panels/batteryrestpanel.h"

#include "platform/os/sysinfo.h"
#include "util/profiler.h"
#include "util/texthelpers.h"

namespace {
constexpr std::int32_t nolevel = 255;

std::int32_t tickcount() { return std::int32_t(systeminfo().gettickcount()); }

// Whole seconds since a tick, across the wrap of the tick count.
std::int32_t secondssince(std::int32_t tick) {
  // The unsigned difference survives the wrap: from tick -1000 to tick 1000 is 2000 ms, so 2
  // seconds. A span beyond 2^31 ms comes out negative.
  return std::int32_t(std::uint32_t(tickcount()) - std::uint32_t(tick)) / 1000;
}
}  // namespace

void tbatteryrestpanel::readpower(std::int32_t& level, bool& online) {
  tpowerstatus p;
  // A failed query reads as no battery and no external power.
  if (!systeminfo().getpowerstatus(p)) {
    level = nolevel;
    online = false;
    return;
  }
  level = p.batterylifepercent <= 100 ? p.batterylifepercent : nolevel;
  online = p.aclinestatus == AC_LINE_ONLINE;
}

tbatteryrestpanel::tbatteryrestpanel(tcomponent* owner) : tmonitorpanel(owner) {
  FTitle = "Battery";
  FMax = 100;
  FTitleColor = clNavy;
  FGaugeColor = 0xAAFFFF;
  LastOnline = true;
  RestSeconds = 0;
  // The first drop is timed from here, since no earlier level change is known.
  LevelTick = tickcount();
  bool online = false;
  readpower(LastLevel, online);
}

tbatteryrestpanel::~tbatteryrestpanel() {
  if (FProfile) writeownsettings();
}

void tbatteryrestpanel::writeownsettings() { FProfile->writeinteger("displaymode", Fdisplaymode); }

void tbatteryrestpanel::Loaded() {
  tmonitorpanel::Loaded();
  setdisplaymode(FProfile->readinteger("displaymode", 0));
}

void tbatteryrestpanel::setdisplaymode(std::int32_t v) {
  if (v == Fdisplaymode) return;
  Fdisplaymode = v;
  if (Visible() && !FUpdateLock) Paint();
}

void tbatteryrestpanel::UpdateReading() {
  if (!Visible()) return;
  if (Fdisplaymode != 0) {
    tmonitorpanel::UpdateReading();  // the countdown moves every second
    return;
  }
  std::int32_t level = 0;
  bool online = false;
  readpower(level, online);
  if (level != FPosition || online != LastOnline) {
    tmonitorpanel::UpdateReading();
    LastOnline = online;
  }
}

void tbatteryrestpanel::Paint() {
  std::int32_t level = 0;
  bool online = false;
  readpower(level, online);
  if (level == nolevel) {
    FPosition = 0;
    FTitle = "Battery";
    FValue = "Nothing.";
    // A battery that comes back starts a new measurement.
    LastLevel = nolevel;
    tmonitorpanel::Paint();
    return;
  }
  FPosition = level;
  if (LastLevel == nolevel) {
    // The first level seen (a battery plugged in): nothing dropped yet.
    LevelTick = tickcount();
    LastLevel = level;
  } else if (level < LastLevel) {
    std::int32_t elapsed = secondssince(LevelTick);
    if (elapsed < 0) elapsed = 0;
    // A drop from 80 to 79 percent in 120 seconds gives 79 * 120 = 9480 seconds, or 2 hours 38
    // minutes. The division is in whole seconds per percent.
    RestSeconds = level * (elapsed / (LastLevel - level));
    LevelTick = tickcount();
    LastLevel = level;
  } else if (level > LastLevel) {
    // Charging: measure again from here, keeping the last estimate.
    LevelTick = tickcount();
    LastLevel = level;
  }
  if (online) {
    FTitle = "External";
    FTitleColor = FChosenTitleColor;
  } else if (FLoadCompleted) {
    FTitle = "Internal";
    FTitleColor = clRed;
  }
  if (Fdisplaymode == 0) {
    FValue = "Rest " + std::to_string(level) + "%";
  } else if (online) {
    FValue = "Infinite.";
  } else {
    // With an estimate of 9480 seconds and the last drop 60 seconds ago, 9420 remain.
    std::int32_t left = RestSeconds - secondssince(LevelTick);
    if (left > 0) {
      thmstext t = secondstohms(left);
      const char* sep = signal ? ":" : " ";
      FValue = "Rest " + t.hours + sep + t.minutes + sep + t.seconds;
    } else if (FPosition <= 0) {
      FValue = "Empty.";
    } else if (RestSeconds == 0) {
      FValue = "Wait.";
    }
  }
  tmonitorpanel::Paint();
}
