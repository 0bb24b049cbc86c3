#include "platform/x11/xdisplay.h"

#include <FL/Fl.H>

#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/os/sharedmemory.h"
#include "platform/x11/fltkdisplay.h"
#include "platform/x11/xnames.h"

namespace {
std::function<void()>& displaylost() {
  static std::function<void()> handler;
  return handler;
}

// What the program keeps when the server goes: its handler runs once (a second
// lost connection inside it ends the program at once).
bool lost = false;

void beforelostexit() {
  static bool running = false;
  lost = true;
  if (running || !displaylost()) return;
  running = true;
  try {
    displaylost()();
  } catch (...) {
    // Ending anyway: nothing more can be done without a display.
  }
}

// Outside an error trap an X error is ignored: another client's window can
// vanish between two requests, and none of that may end the program.
int errorhandler(Display*, XErrorEvent*) { return 0; }

int ioerrorhandler(Display*) {
  // The family tools share this connection: each message names the program that says it.
  std::fprintf(stderr, "%s: the connection to the X server was lost\n", program_invocation_short_name);
  beforelostexit();
  releasenamedblocks();  // no destructor runs after this: peers must not find our handles
  std::_Exit(1);
}

void fatalhandler(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "%s: ", program_invocation_short_name);
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  va_end(args);
  beforelostexit();
  releasenamedblocks();
  std::_Exit(1);
}
}  // namespace

Display* xdisplay() {
  static Display* d = [] {
    Display* opened = fltkdisplay();
    if (opened) {
      Fl::fatal = fatalhandler;
      XSetErrorHandler(errorhandler);
      XSetIOErrorHandler(ioerrorhandler);
      x11watchfltknames();
    }
    return opened;
  }();
  return d;
}

void setdisplaylosthandler(std::function<void()> handler) { displaylost() = std::move(handler); }

bool xdisplaylost() { return lost; }
