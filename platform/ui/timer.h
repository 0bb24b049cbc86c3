// A repeating timer owned like any component; interval 0 means stopped.
#pragma once
#include "platform/ui/component.h"
#include "platform/types.h"

class ttimer : public tcomponent {
 public:
  explicit ttimer(tcomponent* owner);
  ~ttimer() override;

  int Interval() const { return interval_; }
  void setInterval(int ms);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);

  tnotifyevent OnTimer;

 private:
  void update();
  int interval_ = 1000;
  bool enabled_ = true;
  int id_ = 0;
};
