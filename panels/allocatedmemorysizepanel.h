// Memory committed by all processes, in kilobytes ("Allocated"); red, with
// one log line, from one and a half times physical memory upward.
#pragma once
#include "panels/statisticsreader.h"

class tallocatedmemorysizepanel : public tmonitorpanel {
 public:
  explicit tallocatedmemorysizepanel(tcomponent* owner);
  ~tallocatedmemorysizepanel() override;

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // Bytes; negative when unknown.
  std::int64_t ReadSource();
  // Physical memory plus swap in use, bytes.
  std::int64_t ReadTotal();

  bool Alarm = false;  // overloaded
  std::int32_t Target = 0;
  tstatisticskeys keys;
  std::int32_t EasingDivisor = 1;

 protected:
  void Loaded() override;
};
