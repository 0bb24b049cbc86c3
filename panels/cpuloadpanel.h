// Processor load in percent, "Busy" at full load, optionally rescaled above
// the lowest load seen. Eases toward each reading at the strip's frame rate.
#pragma once
#include "panels/statisticsreader.h"

class tcpuloadpanel : public tmonitorpanel {
 public:
  explicit tcpuloadpanel(tcomponent* owner);
  ~tcpuloadpanel() override;

  std::int32_t ProcessingMode() const { return FProcessingMode; }
  void setProcessingMode(std::int32_t v);

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // The next Position: the eased reading, or -1 when the load is unknown.
  std::int32_t ReadSource();

  tstatisticskeys keys;
  bool Alarm = false;
  std::int32_t IdleFloor = 100;
  // The measured frame rate, set by the main window every second.
  std::int32_t EasingDivisor = 1;

 protected:
  void Loaded() override;
  void writeownsettings() override;

 private:
  std::int32_t FProcessingMode = 0;
};
