// Swap space in use, in kilobytes ("Swapped"); red above half of physical memory.
#pragma once
#include "panels/statisticsreader.h"

class tswapfilesizepanel : public tmonitorpanel {
 public:
  explicit tswapfilesizepanel(tcomponent* owner);
  ~tswapfilesizepanel() override;

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // Bytes; negative when unknown.
  std::int64_t ReadSource();

  tstatisticskeys keys;
  bool Alarm = false;
};
