/*
 * Turns the processor counter into an eased percentage and derives title, text and alarm from it.
 * Paint stores what ReadSource returns, and ReadSource computes that from the current FPosition,
 * so each stored call advances the easing by one step. With a processing mode above 0, ReadSource
 * also updates IdleFloor. On NT the counter is not read and the load is unknown.
 */
#include "panels/cpuloadpanel.h"

#include "util/profiler.h"
#include "util/systemhelpers.h"

namespace {
constexpr const char* cpucounter = "KERNEL\\CPUUsage";
}

tcpuloadpanel::tcpuloadpanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  setProcessingMode(0);
  EasingDivisor = 1;
  // Starting at 100 lets the first reading below full load become the floor.
  IdleFloor = 100;
  FTitle = "CPU Load";
  FMax = 100;
  FTitleColor = clRed;
}

tcpuloadpanel::~tcpuloadpanel() {
  if (!isntsystem()) StopSource();
  if (FProfile) writeownsettings();
}

void tcpuloadpanel::writeownsettings() { FProfile->writeinteger("processingmode", FProcessingMode); }

void tcpuloadpanel::Loaded() {
  tmonitorpanel::Loaded();
  setProcessingMode(FProfile->readinteger("processingmode", FProcessingMode));
}

void tcpuloadpanel::setProcessingMode(std::int32_t v) {
  if (v == FProcessingMode) return;
  FProcessingMode = v;
  if (!FUpdateLock && Visible()) Paint();
}

void tcpuloadpanel::StartSource() { keys.start({cpucounter}); }

void tcpuloadpanel::StopSource() { keys.stop({cpucounter}); }

void tcpuloadpanel::UpdateReading() {
  // Its paint reads the source: a hidden panel reads nothing, and paints a fresh reading once shown.
  if (Visible()) tmonitorpanel::UpdateReading();
}

std::int32_t tcpuloadpanel::ReadSource() {
  std::int64_t raw = -1;
  if (!isntsystem() && !keys.read(cpucounter, raw)) raw = -1;
  if (FProcessingMode > 0) {
    if (raw >= 0 && raw < 100) {
      if (IdleFloor > raw)
        IdleFloor = std::int32_t(raw);
      else
        raw = std::min<std::int64_t>((raw - IdleFloor) * 100 / (100 - IdleFloor), 100);
    } else if (raw == 100) {
      IdleFloor = 100;  // relearnt after every full load
    }
  }
  if (raw < 0 || raw > 100) return -1;
  if (EasingDivisor == 0) EasingDivisor = 1;
  auto r = std::int32_t(raw);
  std::int32_t step = (r - FPosition) / EasingDivisor;
  // A distance smaller than the divisor truncates to 0. From 50 toward 53 with divisor 10 the step
  // is therefore forced to 1, or the figure would stand still.
  if (step == 0) {
    if (FPosition > r && FPosition < 100) step = -1;
    if (FPosition < r) step = 1;
  }
  return FPosition + step;
}

void tcpuloadpanel::Paint() {
  FPosition = ReadSource();
  const bool corrected = FProcessingMode == 1;
  if (FPosition >= 0 && FPosition < 100) {
    FTitle = corrected ? "CPU Load (a)" : "CPU Load";
    FValue = std::to_string(FPosition) + "%";
  } else if (FPosition == 100) {
    FTitle = corrected ? "CPU (a)" : "CPU";
    FValue = "Busy";
  } else {
    FTitle = corrected ? "CPU Load (a)" : "CPU Load";
    FValue = "Unknown";
    // Every family program that reads these counters starts them again.
    broadcastmessage(FM_RESTARTSOURCES, 0);
  }
  // The alarm starts at 80 percent. An unknown load passes neither test and leaves the alarm and
  // colours as they were.
  if (FPosition >= 0 && FPosition < 80)
    clearalarm(Alarm);
  else if (FLoadCompleted && FValue != "Unknown")
    showalarm(Alarm);
  tmonitorpanel::Paint();
}
