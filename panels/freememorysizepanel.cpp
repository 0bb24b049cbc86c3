/*
 * Shows free memory, optionally with the disk cache added, easing toward each new reading. Paint
 * puts the reading in Target, moves FPosition toward it and prints FPosition, so the text can lag
 * behind the true figure. UpdateReading keeps passing updates on until the two agree. Without NT,
 * the counters must be started before ReadSource can give a figure.
 */
#include "panels/freememorysizepanel.h"

#include "panels/memoryeasing.h"
#include "util/profiler.h"
#include "util/systemhelpers.h"

namespace {
constexpr const char* freecounter = "VMM\\cpgFree";
constexpr const char* cachecounter = "VMM\\cpgDiskcache";
constexpr const char* swapcounter = "VMM\\cpgSwapfileInUse";

}  // namespace

tfreememorysizepanel::tfreememorysizepanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "Free";
  FMax = 0x8000000;
  FTitleColor = FChosenTitleColor = clBlue;
  // easetoward takes the absolute value of the step, so -1 acts like 1 and covers the whole
  // distance in one paint.
  EasingDivisor = -1;
}

tfreememorysizepanel::~tfreememorysizepanel() {
  if (FProfile) writeownsettings();
  if (!isntsystem()) StopSource();
}

// The panel's name is part of the key, so panels with different names keep separate settings.
void tfreememorysizepanel::writeownsettings() { FProfile->writebool(name() + "_containvcache", FContainVCache); }

void tfreememorysizepanel::Loaded() {
  tmonitorpanel::Loaded();
  setContainVCache(FProfile->readbool(name() + "_containvcache", false));
}

void tfreememorysizepanel::setContainVCache(bool v) {
  FContainVCache = v;
  if (Visible() && !FUpdateLock) Paint();
}

void tfreememorysizepanel::StartSource() { keys.start({freecounter, cachecounter}); }

void tfreememorysizepanel::StopSource() { keys.stop({cachecounter, freecounter}); }

std::int64_t tfreememorysizepanel::ReadSource() {
  if (isntsystem()) return bytefigure(getavailablephysicalmemory());
  std::int64_t free = 0, cache = 0;
  if (!keys.read(freecounter, free)) return unknownbytes;
  if (FContainVCache) {
    // An unreadable cache makes the whole figure unknown instead of showing a sum that lacks it.
    if (!keys.read(cachecounter, cache)) return unknownbytes;
    free += cache;
  }
  return free;
}

std::int64_t tfreememorysizepanel::ReadTotal() {
  std::int64_t total = bytefigure(gettotalphysicalmemory());
  std::int64_t swap = 0;
  if (isntsystem())
    swap = bytefigure(getusedpagefile());
  else if (!keys.read(swapcounter, swap) || swap < 0)
    swap = 0;  // no swap figure: physical memory alone
  return total + swap;
}

void tfreememorysizepanel::UpdateReading() {
  if (!Visible()) return;
  if (kilobytes(ReadSource()) != FPosition) tmonitorpanel::UpdateReading();
}

void tfreememorysizepanel::Paint() {
  Target = kilobytes(ReadSource());
  // The gauge is full at a quarter of the total: 262144 KB physical plus 65536 KB swap gives a
  // maximum of 81920 KB.
  FMax = kilobytes(ReadTotal()) / 4;
  FPosition = easetoward(FPosition, Target, EasingDivisor);
  setkilobytevalue(FPosition, "Unknown");
  tmonitorpanel::Paint();
}
