// A test's event loop: time stands still until the test advances it; timers
// then fire in time order, and posted work runs from processmessages.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "platform/fake/installed.h"
#include "platform/ui/eventloop.h"

class tmanualloop : public teventloop {
 public:
  tmanualloop() = default;
  tmanualloop(const tmanualloop&) = delete;
  tmanualloop& operator=(const tmanualloop&) = delete;

  void run() override;  // runs posted work and fires timers until terminated (time jumps)
  void processmessages() override;
  // Runs posted work, or else jumps to the next timer and fires it; with
  // neither, nothing could ever happen and it throws instead of spinning.
  void waitmessages() override;
  void terminate() override { terminated_ = true; }
  bool terminated() const override { return terminated_; }
  void reset() { terminated_ = false; }
  int settimer(int intervalms, ttimerproc proc) override;
  void killtimer(int id) override;
  void post(std::function<void()> work) override;
  std::uint64_t nowms() const override { return now_; }

  // Moves the clock forward, firing every timer that falls due on the way (and posted work).
  void advance(std::uint64_t ms);
  int timercount() const { return int(timers_.size()); }
  // How late a firing due at the given time comes, as the real loop's slack
  // allows (null: on time); the periods stay on their grid.
  std::function<std::uint64_t(std::uint64_t due)> lateness;
  std::size_t pendingcount() const { return posted_.size(); }

 private:
  struct ttimerentry {
    int interval;
    std::uint64_t due;
    std::uint64_t fireat;
    std::shared_ptr<ttimerproc> proc;
  };
  bool firenext(std::uint64_t until);
  std::uint64_t late(std::uint64_t due) const;

  std::uint64_t now_ = 1000000;
  bool terminated_ = false;
  int lastid_ = 0;
  std::map<int, ttimerentry> timers_;
  std::deque<std::function<void()>> posted_;
  tinstalled<teventloop, seteventloop> installed_{this};
};
