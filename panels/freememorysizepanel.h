// Free memory in kilobytes, with or without the cache the kernel can give
// back ("Free"). Eases toward each new figure at the strip's frame rate.
#pragma once
#include "panels/statisticsreader.h"

class tfreememorysizepanel : public tmonitorpanel {
 public:
  explicit tfreememorysizepanel(tcomponent* owner);
  ~tfreememorysizepanel() override;

  bool ContainVCache() const { return FContainVCache; }
  // Stores without comparing and repaints.
  void setContainVCache(bool v);

  void StartSource() override;
  void StopSource() override;
  void UpdateReading() override;
  void Paint() override;
  // Bytes; negative when unknown.
  std::int64_t ReadSource();
  // Physical memory plus swap in use, bytes.
  std::int64_t ReadTotal();

  std::int32_t Target = 0;
  tstatisticskeys keys;
  std::int32_t EasingDivisor = -1;

 protected:
  void Loaded() override;
  void writeownsettings() override;

 private:
  bool FContainVCache = false;
};
