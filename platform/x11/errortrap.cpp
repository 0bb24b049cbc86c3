#include "platform/x11/errortrap.h"

namespace {
unsigned long errorcount = 0;

int trappederror(Display*, XErrorEvent*) {
  ++errorcount;
  return 0;
}
}  // namespace

txerrortrap::txerrortrap(Display* d) : d_(d) {
  // Errors of earlier requests belong to whoever made them.
  XSync(d_, False);
  previous_ = XSetErrorHandler(trappederror);
  errorsbefore_ = errorcount;
}

txerrortrap::~txerrortrap() {
  XSync(d_, False);
  XSetErrorHandler(previous_);
}

bool txerrortrap::failed() {
  XSync(d_, False);
  return errorcount != errorsbefore_;
}
