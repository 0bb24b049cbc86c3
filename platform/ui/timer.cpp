/*
 * Keeps at most one event loop timer per component and replaces it whenever the interval or the
 * enabled state changes.
 */
#include "platform/ui/timer.h"

#include "platform/ui/application.h"
#include "platform/ui/eventloop.h"

ttimer::ttimer(tcomponent* owner) : tcomponent(owner) { update(); }

ttimer::~ttimer() {
  // The callback holds a bare pointer to this object, so it must not stay registered after
  // destruction.
  if (id_) eventloop().killtimer(id_);
}

void ttimer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  update();
}

void ttimer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  update();
}

void ttimer::update() {
  if (id_) {
    eventloop().killtimer(id_);
    id_ = 0;
  }
  if (enabled_ && interval_ > 0)
    id_ = eventloop().settimer(interval_, [this] {
      if (OnTimer) guardedcall(this, [this] { OnTimer(this); });
    });
}
