// Time since the system started, as hours, minutes and seconds ("Passed Time").
#pragma once
#include "panels/statisticsreader.h"

class TPassedTimePanel : public tmonitorpanel {
 public:
  explicit TPassedTimePanel(tcomponent* owner);

  void UpdateReading() override;
  void Paint() override;
  // Whole seconds since the watched machine booted; -1 when unknown.
  std::int32_t ReadSource();

  // ":" between the parts while true, a blank otherwise; set every second.
  bool Signal = false;

 protected:
  void Loaded() override;
};
