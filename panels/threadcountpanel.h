// Kernel scheduling entities (threads and processes) in the system ("Threads").
#pragma once
#include "panels/statisticsreader.h"

class tthreadcountpanel : public tmonitorpanel {
 public:
  explicit tthreadcountpanel(tcomponent* owner);
  ~tthreadcountpanel() override;

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // The count, or -1 when unknown.
  std::int32_t ReadSource();

  tstatisticskeys keys;
};
