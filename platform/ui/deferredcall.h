// Work that many requests ask for and the loop does once, a while after:
// a flood of requests costs one run, not one each.
#pragma once
#include <functional>

class tdeferredcall {
 public:
  tdeferredcall(int delayms, std::function<void()> work);
  ~tdeferredcall();
  tdeferredcall(const tdeferredcall&) = delete;
  tdeferredcall& operator=(const tdeferredcall&) = delete;

  // Runs the work delayms after the first request that finds none pending:
  // requests meanwhile join it (at most one run per delay).
  void request();
  // Runs the work delayms after the last of the requests that follow each other
  // closer than that (settles, then runs once).
  void restart();
  void cancel();
  bool pending() const { return timer_ != 0; }
  // The pending work now, if any.
  void flush();

 private:
  void arm();
  void fire();
  int delayms_;
  std::function<void()> work_;
  int timer_ = 0;
};
