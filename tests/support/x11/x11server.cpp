/*
 * Starts Xvfb, points DISPLAY at it, starts openbox there and holds the tests back until windows
 * are managed. Readiness is judged in two steps: a property on the root window, then a probe
 * window that must get framed.
 */
#include "support/x11/x11server.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "platform/os/process.h"
#include "support/x11/processes.h"

namespace {

void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

bool haswm(Display* d) {
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  // When the property is absent the request can still succeed with no items, so n is tested as
  // well.
  bool ok = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success &&
            data && n == 1;
  if (data) XFree(data);
  return ok;
}

}  // namespace

void tx11server::SetUp() {
  xvfb_ = std::make_unique<txvfb>(screen_);
  ASSERT_FALSE(xvfb_->display().empty()) << "could not start Xvfb";
  // Has to come before openbox starts and before XOpenDisplay(nullptr), as both take the display
  // from the environment.
  setenvironmentvariable("DISPLAY", xvfb_->display());
  openbox_ = startquiet({"openbox", "--sm-disable"});
  ASSERT_GT(openbox_, 0) << "could not start openbox";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    up = haswm(d);
    if (!up) pause(0.05);
  }
  // The check window comes early in openbox's start: wait until it frames a window.
  Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(d, probe);
  XSync(d, False);
  bool managing = false;
  // Up to 200 tries 50 ms apart, about ten seconds, and none if the first wait failed. Framing
  // shows as a parent other than the root.
  for (int i = 0; i < 200 && up && !managing; ++i) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XWindowAttributes a;
    if (XQueryTree(d, probe, &root, &parent, &kids, &n) && XGetWindowAttributes(d, probe, &a))
      managing = parent != root && a.map_state == IsViewable;
    if (kids) XFree(kids);
    if (!managing) pause(0.05);
    // Mapped before openbox took over the root: map it again to be asked about.
    if (!managing && i % 10 == 9) {
      XUnmapWindow(d, probe);
      XMapWindow(d, probe);
      XSync(d, False);
    }
  }
  XDestroyWindow(d, probe);
  XCloseDisplay(d);
  ASSERT_TRUE(up && managing) << "openbox did not come up";
}

void tx11server::TearDown() {
  // The window manager ends first, while its display still exists.
  stopquiet(openbox_);
  xvfb_.reset();
}
