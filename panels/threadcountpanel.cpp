/*
 * Shows the thread count taken from one statistics key, which is started in the constructor and
 * stopped in the destructor unless isntsystem() holds. UpdateReading compares a fresh reading with
 * FPosition, the value Paint last stored, so an unchanged count causes no base update.
 */
#include "panels/threadcountpanel.h"

namespace {
constexpr const char* threadcounter = "KERNEL\\Threads";
}

tthreadcountpanel::tthreadcountpanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "Threads";
  FMax = 16;
  FTitleColor = clGreen;
  FGaugeColor = 0xA8FFD0;
}

tthreadcountpanel::~tthreadcountpanel() {
  if (!isntsystem()) StopSource();
}

void tthreadcountpanel::StartSource() { keys.start({threadcounter}); }

void tthreadcountpanel::StopSource() { keys.stop({threadcounter}); }

std::int32_t tthreadcountpanel::ReadSource() {
  if (isntsystem()) return -1;
  std::int64_t v = 0;
  // A failed read gives -1, which Paint shows as "Unknown".
  if (!keys.read(threadcounter, v)) return -1;
  auto n = std::int32_t(std::uint32_t(v));
  // A count that reads negative has passed 2^31.
  if (n < 0) n = std::int32_t(std::uint32_t(n) + 0x7FFFFFFFu);
  return n;
}

void tthreadcountpanel::UpdateReading() {
  if (!Visible()) return;
  if (ReadSource() != FPosition) tmonitorpanel::UpdateReading();
}

void tthreadcountpanel::Paint() {
  FPosition = ReadSource();
  FValue = FPosition >= 0 ? std::to_string(FPosition) : "Unknown";
  tmonitorpanel::Paint();
}
