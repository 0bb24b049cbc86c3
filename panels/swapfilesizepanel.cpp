/*
 * Shows the swap space in use and compares it with physical memory. The figure comes from the page
 * file helper on NT and from a started counter elsewhere. UpdateReading passes an update on when
 * the kilobyte figure differs from the one Paint stored.
 */
#include "panels/swapfilesizepanel.h"

#include "util/systemhelpers.h"

namespace {
constexpr const char* swapcounter = "VMM\\cpgSwapfileInUse";
}

tswapfilesizepanel::tswapfilesizepanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "Swapped";
  FMax = 0x8000000;
  FTitleColor = FChosenTitleColor = clRed;
  FGaugeColor = 0xCCCCFF;
}

tswapfilesizepanel::~tswapfilesizepanel() {
  if (!isntsystem()) StopSource();
}

void tswapfilesizepanel::StartSource() { keys.start({swapcounter}); }

void tswapfilesizepanel::StopSource() { keys.stop({swapcounter}); }

std::int64_t tswapfilesizepanel::ReadSource() {
  if (isntsystem()) return bytefigure(getusedpagefile());
  std::int64_t v = 0;
  return keys.read(swapcounter, v) ? v : unknownbytes;
}

void tswapfilesizepanel::UpdateReading() {
  if (!Visible()) return;
  if (kilobytes(ReadSource()) != FPosition) tmonitorpanel::UpdateReading();
}

void tswapfilesizepanel::Paint() {
  FPosition = kilobytes(ReadSource());
  setkilobytevalue(FPosition, "Unknown");
  std::uint64_t physical = gettotalphysicalmemory();
  // With 262144 KB of physical memory the threshold is 131072 KB; exactly that much raises no
  // alarm. An unknown figure of -1 lies below it and clears the alarm.
  double threshold = double(physical / 1024) / 2.0;
  // Without a figure for physical memory there is nothing to compare with.
  bool above = physical > 0 && double(FPosition) > threshold;
  if (above) {
    // Until loading has completed, a high figure leaves the colours untouched.
    if (FLoadCompleted) showalarm(Alarm);
  } else {
    clearalarm(Alarm);
  }
  tmonitorpanel::Paint();
}
