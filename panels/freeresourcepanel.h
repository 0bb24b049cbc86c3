// The free share of one kind of system resource, in percent, from the
// resource meter; "Unknown" without a fill where there is none (as here).
#pragma once
#include "panels/statisticsreader.h"
#include "platform/os/resourcemeter.h"

class tfreeresourcepanel : public tmonitorpanel {
 public:
  tfreeresourcepanel(tcomponent* owner, const char* title, std::int32_t kind);
  ~tfreeresourcepanel() override;

  void UpdateReading() override;
  void Paint() override;
  // Percent free, or -1 without a source.
  std::int32_t ReadSource();

  bool SourceAvailable = false;
  std::unique_ptr<tresourcemeter> ResourceLibrary;
  bool Alarm = false;  // 20 % or less free

 private:
  std::int32_t kind_;
};
