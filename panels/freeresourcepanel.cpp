/*
 * Shows the free percentage of the resource kind its constructor was given. The constructor
 * settles once whether there is a source: none on NT, elsewhere a loaded resource meter that has
 * its entry.
 */
#include "panels/freeresourcepanel.h"

tfreeresourcepanel::tfreeresourcepanel(tcomponent* owner, const char* title, std::int32_t kind)
    : tmonitorpanel(owner), kind_(kind) {
  if (isntsystem()) {
    SourceAvailable = false;
  } else {
    ResourceLibrary = loadresourcemeter();
    SourceAvailable = ResourceLibrary && ResourceLibrary->hasentry();
  }
  FTitle = title;
  FMax = 100;
  FTitleColor = FChosenTitleColor = clGreen;
}

tfreeresourcepanel::~tfreeresourcepanel() {
  ResourceLibrary.reset();
  SourceAvailable = false;
}

std::int32_t tfreeresourcepanel::ReadSource() {
  // SourceAvailable is true only when ResourceLibrary is set, which is what allows the
  // dereference.
  return SourceAvailable ? ResourceLibrary->getfreesystemresources(kind_) : -1;
}

void tfreeresourcepanel::UpdateReading() {
  if (!Visible()) return;
  if (ReadSource() != FPosition) tmonitorpanel::UpdateReading();
}

void tfreeresourcepanel::Paint() {
  FPosition = ReadSource();
  if (FPosition < 0) {
    FGaugeVisible = false;
    FValue = "Unknown";
  } else {
    FGaugeVisible = true;
    FValue = std::to_string(FPosition) + "%";
  }
  // 21 percent clears the alarm and 20 raises it. An unknown figure leaves it unchanged.
  if (FPosition >= 21 && FPosition <= 100)
    clearalarm(Alarm);
  else if (FLoadCompleted && FValue != "Unknown")
    showalarm(Alarm);
  tmonitorpanel::Paint();
}
