// Internal to platform/: requests about another client's window can fail at
// any moment (the window dies between two calls); the default Xlib handler
// would end the program. A trap catches the errors of the requests made while
// it lives.
#pragma once
#include <X11/Xlib.h>

class txerrortrap {
 public:
  explicit txerrortrap(Display* d);
  ~txerrortrap();
  txerrortrap(const txerrortrap&) = delete;
  txerrortrap& operator=(const txerrortrap&) = delete;

  // Waits for the server's answer to everything sent so far; true when any of
  // the requests since the trap was set failed.
  bool failed();

 private:
  Display* d_;
  XErrorHandler previous_;
  unsigned long errorsbefore_;
};
