/*
 * Shows how much memory is committed, easing the displayed figure toward each new reading.
 * UpdateReading decides whether a repaint is due; Paint then reads again, puts the reading in
 * Target and the total in FMax, and moves FPosition part of the way. On NT the figures come from
 * the system helpers, elsewhere from statistics keys that must be started before they are read.
 */
#include "panels/allocatedmemorysizepanel.h"

#include "panels/memoryeasing.h"
#include "util/systemhelpers.h"

namespace {
constexpr const char* commitcounter = "VMM\\cpgCommit";
// Started and stopped under this name while "VMM\cpgCommit" is sampled.
constexpr const char* commitstartcounter = "VMM\\cpgcpgCommit";
constexpr const char* swapcounter = "VMM\\cpgSwapfileInUse";
constexpr const char* swapsizecounter = "VMM\\cpgSwapfile";

}  // namespace

tallocatedmemorysizepanel::tallocatedmemorysizepanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "Allocated";
  FMax = 0xFFFF;
  FTitleColor = FChosenTitleColor = clBlue;
  FPosition = -1;
  EasingDivisor = 1;
}

tallocatedmemorysizepanel::~tallocatedmemorysizepanel() {
  if (!isntsystem()) StopSource();
}

void tallocatedmemorysizepanel::Loaded() {
  tmonitorpanel::Loaded();
  FPosition = kilobytes(ReadSource());  // start at the figure, without easing
}

void tallocatedmemorysizepanel::StartSource() { keys.start({swapcounter, swapsizecounter, commitstartcounter}); }

void tallocatedmemorysizepanel::StopSource() { keys.stop({swapcounter, swapsizecounter, commitstartcounter}); }

std::int64_t tallocatedmemorysizepanel::ReadSource() {
  if (isntsystem()) return bytefigure(getusedphysicalmemory());
  std::int64_t v = 0;
  return keys.read(commitcounter, v) ? v : unknownbytes;
}

std::int64_t tallocatedmemorysizepanel::ReadTotal() {
  std::int64_t total = bytefigure(gettotalphysicalmemory());
  std::int64_t swap = 0;
  if (isntsystem())
    swap = bytefigure(getusedpagefile());
  else if (!keys.read(swapcounter, swap) || swap < 0)
    swap = 0;
  return total + swap;
}

void tallocatedmemorysizepanel::UpdateReading() {
  if (!Visible()) return;
  // The first test catches a new figure, the second an easing step that has not yet reached
  // Target.
  if (kilobytes(ReadSource()) != FPosition || FPosition != Target) tmonitorpanel::UpdateReading();
}

void tallocatedmemorysizepanel::Paint() {
  Target = kilobytes(ReadSource());
  FMax = kilobytes(ReadTotal());
  // From 1000 toward 1400 with divisor 4, one paint gives 1100 and the next 1175.
  FPosition = easetoward(FPosition, Target, EasingDivisor);
  setkilobytevalue(FPosition, "Unknown.");
  std::uint64_t physical = gettotalphysicalmemory();
  // An unknown figure, or no figure for physical memory, is no overload.
  if (FPosition >= 0 && physical > 0 && double(FPosition) >= 1.5 * double(physical / 1024)) {
    // Alarm still holds the state of the previous paint here, so the log line must come before
    // showalarm sets it. Clearing the alarm arms the line again.
    if (!Alarm) writelog("{Allocated Memory Size Panel} - Overload.");
    showalarm(Alarm);
  } else {
    clearalarm(Alarm);
  }
  tmonitorpanel::Paint();
}
