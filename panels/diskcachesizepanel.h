// Size of the cache the kernel can give back, in kilobytes ("VCache").
#pragma once
#include "panels/statisticsreader.h"

class tdiskcachesizepanel : public tmonitorpanel {
 public:
  explicit tdiskcachesizepanel(tcomponent* owner);
  ~tdiskcachesizepanel() override;

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // Bytes; negative when unknown.
  std::int64_t ReadSource();

  tstatisticskeys keys;
};
