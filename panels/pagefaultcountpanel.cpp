/*
 * Shows the sum of pages read in and written out, and raises the alarm by how far that sum has
 * moved from MarkPosition. UpdateReading renews the mark before it passes the update on, and Paint
 * measures the new total against it.
 */
#include "panels/pagefaultcountpanel.h"

#include "platform/os/sysinfo.h"
#include "util/texthelpers.h"

namespace {
// Started and stopped under this name while the two below are sampled.
constexpr const char* faultcounter = "VMM\\cPageFaults";
constexpr const char* incounter = "VMM\\cPageIns";
constexpr const char* outcounter = "VMM\\cPageOuts";
}  // namespace

tpagefaultcountpanel::tpagefaultcountpanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "Page Faults";
  FMax = 0x10000;
  FTitleColor = FChosenTitleColor = clRed;
  FGaugeColor = 0xAA66FF;
  FChosenValueColor = FValueColor;
}

tpagefaultcountpanel::~tpagefaultcountpanel() {
  if (!isntsystem()) StopSource();
}

void tpagefaultcountpanel::StartSource() { keys.start({faultcounter}); }

void tpagefaultcountpanel::StopSource() { keys.stop({faultcounter}); }

std::int32_t tpagefaultcountpanel::ReadSource() {
  if (isntsystem()) return -1;
  std::int64_t ins = 0, outs = 0;
  if (!keys.read(incounter, ins) || !keys.read(outcounter, outs)) return -1;
  // The running total wraps in 32 bits, as the counters it sums do.
  auto sum = std::int32_t(std::uint32_t(std::uint64_t(ins) + std::uint64_t(outs)));
  // Negative is reserved for unknown, so a sum with the top bit set is folded back: 0x80000005
  // becomes 4.
  if (sum < 0) sum = std::int32_t(std::uint32_t(sum) + 0x7FFFFFFFu);
  return sum;
}

void tpagefaultcountpanel::UpdateReading() {
  if (!Visible()) return;
  auto tick = std::int32_t(systeminfo().gettickcount());
  auto since = std::int32_t(std::uint32_t(tick) - std::uint32_t(MarkTick));
  // About once a second, and once more when the tick count passes 2^31.
  if (since > 1000 || (tick < 0 && MarkTick > 0)) {
    // The mark is the total last painted, not a fresh reading.
    MarkPosition = FPosition;
    MarkTick = tick;
  }
  // While the alarm is on, updates continue even if the total stands still, so that a paint can
  // clear it.
  if (ReadSource() != FPosition || Alarm) tmonitorpanel::UpdateReading();
}

void tpagefaultcountpanel::Paint() {
  FPosition = ReadSource();
  // As unsigned, -1 is huge and falls through to the unknown text. From ten million upward the
  // count is given in units of 1024: 12,000,000 becomes "11,718K".
  if (std::uint32_t(FPosition) < 10'000'000u)
    FValue = separatethousands(std::to_string(FPosition));
  else if (FPosition >= 0)
    FValue = separatethousands(std::to_string(std::int64_t(FPosition * 0.0009765625))) + "K";
  else
    FValue = "Unknown";
  // A rise of 8 clears the alarm and 9 raises it. A total below the mark wraps to a large
  // difference and counts as movement.
  if (std::uint32_t(FPosition) - std::uint32_t(MarkPosition) <= 8u)
    clearalarm(Alarm);
  else if (FLoadCompleted && FValue != "Unknown")
    showalarm(Alarm);
  tmonitorpanel::Paint();
}
