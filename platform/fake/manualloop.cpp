/*
 * Runs timers and posted work on a clock that moves only in firenext and advance. run and
 * waitmessages jump to the next firing instead of sleeping; both end up in firenext, which picks
 * the earliest timer, sets the clock, calls it and then drains the posted work.
 */
#include "platform/fake/manualloop.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

void tmanualloop::run() {
  while (!terminated_) {
    processmessages();
    if (terminated_) break;
    if (timers_.empty()) break;  // nothing could ever happen: do not spin
    std::uint64_t next = UINT64_MAX;
    for (auto& [id, t] : timers_) next = std::min(next, t.fireat);
    advance(next - now_);
  }
}

void tmanualloop::processmessages() {
  while (!posted_.empty()) {
    auto work = std::move(posted_.front());
    // Taken off the queue before it runs, so work that posts or pumps again finds the queue in
    // order; what it posts still runs in this call.
    posted_.pop_front();
    work();
  }
}

void tmanualloop::waitmessages() {
  if (!posted_.empty()) {
    processmessages();
    return;
  }
  if (timers_.empty()) throw std::logic_error("a modal loop waits for nothing: no timer, no posted work");
  if (!firenext(UINT64_MAX)) throw std::logic_error("no timer falls due");
}

int tmanualloop::settimer(int intervalms, ttimerproc proc) {
  int id = ++lastid_;
  const std::uint64_t due = now_ + std::uint64_t(intervalms);
  timers_[id] = {intervalms, due, due + late(due), std::make_shared<ttimerproc>(std::move(proc))};
  return id;
}

std::uint64_t tmanualloop::late(std::uint64_t due) const { return lateness ? lateness(due) : 0; }

void tmanualloop::killtimer(int id) { timers_.erase(id); }

void tmanualloop::post(std::function<void()> work) { posted_.push_back(std::move(work)); }

bool tmanualloop::firenext(std::uint64_t until) {
  int best = 0;
  std::uint64_t at = UINT64_MAX;
  for (auto& [id, t] : timers_)
    if (t.fireat < at) {
      at = t.fireat;
      best = id;
    }
  if (!best || at > until) return false;
  now_ = std::max(now_, at);
  auto& t = timers_[best];
  // Counts from the due time, not the late firing: a period of 100 due at 1000100 but fired at
  // 1000130 is next due at 1000200. An interval of 0 steps by 1.
  t.due += std::uint64_t(t.interval > 0 ? t.interval : 1);
  t.fireat = std::max(t.due + late(t.due), now_);
  auto proc = t.proc;  // the timer may kill itself while it runs
  (*proc)();
  processmessages();
  return true;
}

void tmanualloop::advance(std::uint64_t ms) {
  std::uint64_t until = now_ + ms;
  processmessages();
  while (!terminated_ && firenext(until)) {
  }
  now_ = until;
}
