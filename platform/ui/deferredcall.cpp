/*
 * Holds at most one timer, whose nonzero id doubles as the pending flag: request leaves a running
 * timer alone, restart replaces it, and the destructor cancels it because its callback captures
 * this object.
 */
#include "platform/ui/deferredcall.h"

#include <utility>

#include "platform/ui/eventloop.h"

tdeferredcall::tdeferredcall(int delayms, std::function<void()> work) : delayms_(delayms), work_(std::move(work)) {}

tdeferredcall::~tdeferredcall() { cancel(); }

void tdeferredcall::request() {
  if (!timer_) arm();
}

void tdeferredcall::restart() {
  cancel();
  arm();
}

void tdeferredcall::cancel() {
  if (!timer_) return;
  eventloop().killtimer(timer_);
  timer_ = 0;
}

void tdeferredcall::flush() {
  if (timer_) fire();
}

void tdeferredcall::arm() {
  timer_ = eventloop().settimer(delayms_, [this] { fire(); });
}

void tdeferredcall::fire() {
  // Cancelled first: the work may ask again, for a run after this one.
  cancel();
  work_();
}
