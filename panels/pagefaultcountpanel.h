// Pages read in on demand plus pages written to swap, a running total
// ("Page Faults"); red while more than 8 moved since the mark of about a
// second ago.
#pragma once
#include "panels/statisticsreader.h"

class tpagefaultcountpanel : public tmonitorpanel {
 public:
  explicit tpagefaultcountpanel(tcomponent* owner);
  ~tpagefaultcountpanel() override;

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // The total, or -1 when unknown.
  std::int32_t ReadSource();

  std::int32_t MarkTick = 0;
  std::int32_t MarkPosition = 0;
  tstatisticskeys keys;
  bool Alarm = false;
};
