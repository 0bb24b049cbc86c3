// Battery charge: percent left, or an estimate of the running time left that
// counts down every second. The title tells external power from battery.
#pragma once
#include "panels/statisticsreader.h"

class tbatteryrestpanel : public tmonitorpanel {
 public:
  explicit tbatteryrestpanel(tcomponent* owner);
  ~tbatteryrestpanel() override;

  std::int32_t displaymode() const { return Fdisplaymode; }
  // 0: percent; anything else: time left.
  void setdisplaymode(std::int32_t v);

  void UpdateReading() override;
  void Paint() override;

  // ":" between hours, minutes and seconds while true, a blank otherwise;
  // the main window flips it every second.
  bool signal = false;
  std::int32_t RestSeconds = 0;
  std::int32_t LevelTick = 0;
  std::int32_t LastLevel = 0;
  bool LastOnline = true;

 protected:
  void Loaded() override;
  void writeownsettings() override;

 private:
  // Percent 0..100, 255 when unknown or without a battery; external power.
  static void readpower(std::int32_t& level, bool& online);
  std::int32_t Fdisplaymode = 0;
};
