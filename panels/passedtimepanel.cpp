/*
 * Shows the system's uptime, read in milliseconds and cut to whole seconds. UpdateReading passes
 * an update on when the second has changed, and Paint reads the time again and formats it.
 */
#include "panels/passedtimepanel.h"

#include "platform/os/sysinfo.h"
#include "util/texthelpers.h"

TPassedTimePanel::TPassedTimePanel(tcomponent* owner) : tmonitorpanel(owner) {
  FTitle = "Passed Time";
  FMax = 900;
  FTitleColor = FChosenTitleColor = clBlack;
  FGaugeColor = 0xAAFFAA;
}

void TPassedTimePanel::Loaded() {
  tmonitorpanel::Loaded();
  FMax = 900;  // the fill grows over the first fifteen minutes
}

std::int32_t TPassedTimePanel::ReadSource() {
  const std::int64_t ms = systeminfo().uptimems();
  return ms < 0 ? -1 : std::int32_t(std::uint64_t(ms) / 1000u);
}

void TPassedTimePanel::UpdateReading() {
  if (!Visible()) return;
  // A flip of Signal alone causes no update here.
  if (ReadSource() != FPosition) tmonitorpanel::UpdateReading();
}

void TPassedTimePanel::Paint() {
  FPosition = ReadSource();
  if (FPosition < 0) {
    FValue = "Unknown";
    tmonitorpanel::Paint();
    return;
  }
  // An uptime of 3,725,000 ms is 3725 seconds: 1 hour, 2 minutes and 5 seconds.
  thmstext t = secondstohms(FPosition);
  const char* sep = Signal ? ":" : " ";
  FValue = t.hours + sep + t.minutes + sep + t.seconds;
  tmonitorpanel::Paint();
}
