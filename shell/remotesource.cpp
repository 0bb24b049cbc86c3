/*
 * Polls one URL and feeds the answers to a tremotesystem that stands in for the installed system
 * figures. After start, a timer and one posted call run tick, which begins a fetch when none is
 * busy and nextat_ has come. Each attempt ends in done or fail, and these set the next nextat_.
 */
#include "shell/remotesource.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/eventloop.h"
#include "util/systemhelpers.h"

namespace {
tremotesource* current = nullptr;
}

tremotesource* remotesource() { return current; }
void setremotesource(tremotesource* source) { current = source; }

tremotesource::tremotesource(tsourceurl source, std::unique_ptr<thttpfetch> fetch)
    : source_(std::move(source)), fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = makehttpfetch();
}

// The timer goes first because its callback uses this object. The earlier figures are put back
// before system_ is destroyed.
tremotesource::~tremotesource() {
  if (timer_) eventloop().killtimer(timer_);
  fetch_.reset();  // a request still running ends without its handler
  if (started_) setsysteminfo(before_);
}

void tremotesource::start() {
  // A second run would save &system_ itself as before_.
  if (started_) return;
  started_ = true;
  before_ = setsysteminfo(&system_);
  timer_ = eventloop().settimer(periodms, [this] { tick(); });
  eventloop().post([this] { tick(); });
}

void tremotesource::tick() {
  const std::uint64_t now = eventloop().nowms();
  if (fetch_->busy() || now < nextat_) return;
  // done counts from the start of the request, not its answer: 500 - 125 = 375 ms later the next
  // may begin.
  startedat_ = now;
  ++requests_;
  if (!fetch_->get(source_.url, [this](thttpresult& r) { done(r); })) fail("cannot start a request");
}

void tremotesource::done(thttpresult& r) {
  if (!r.ok) return fail(r.error);
  std::string why;
  if (!system_.update(r.body, why)) return fail(why);
  // The timer's firings wander within its slack: a quarter period early still
  // counts as due, and the timer itself keeps requests at two a second.
  nextat_ = startedat_ + periodms - periodms / 4;
  backoffms_ = 0;
  reason_.clear();
  if (lost_) {
    lost_ = false;
    writelog("{Quellix} - Source back: " + source_.hostport);
    std::fprintf(stderr, "quellix: the source %s is back\n", source_.hostport.c_str());
  }
}

void tremotesource::fail(const std::string& why) {
  system_.lose();
  reason_ = why;
  // Repeated failures wait 500, 1000, 2000, 4000, 8000, then 10000 ms.
  backoffms_ = backoffms_ == 0 ? periodms : std::min(backoffms_ * 2, maxbackoffms);
  nextat_ = eventloop().nowms() + std::uint64_t(backoffms_);
  if (lost_) return;
  lost_ = true;
  writelog("{Quellix} - Source lost: " + source_.hostport);
  std::fprintf(stderr, "quellix: cannot read the source %s: %s\n", source_.url.c_str(), why.c_str());
}
