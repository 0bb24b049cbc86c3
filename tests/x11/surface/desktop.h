// Helpers of the surface tests: the wallpaper set the way desktops set it, a
// desktop program's window of our own, and pixels read back from the server.
#pragma once
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/x11/pixels.h"

inline int sh(const std::string& command) { return std::system(command.c_str()); }

inline void deleterootpixmap(Display* d) {
  XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_XROOTPMAP_ID", False));
  XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "ESETROOT_PMAP_ID", False));
  XSync(d, False);
}

// A full-screen window of the desktop type that draws vertical stripes, as a
// file manager draws the wallpaper in its own window.
class tdesktopwindow {
 public:
  static unsigned long stripe(int x) {
    static const unsigned long colours[] = {0xC03020, 0x20A040, 0x3050D0, 0xE0D010};
    return colours[(x / 32) % 4];
  }
  tdesktopwindow() {
    d_ = XOpenDisplay(nullptr);
    int s = DefaultScreen(d_);
    w_ = XCreateSimpleWindow(d_, RootWindow(d_, s), 0, 0, unsigned(DisplayWidth(d_, s)),
                             unsigned(DisplayHeight(d_, s)), 0, 0, 0);
    Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False);
    Atom desktop = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d_, w_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
    XSelectInput(d_, w_, ExposureMask);
    XMapWindow(d_, w_);
    XSync(d_, False);
  }
  ~tdesktopwindow() {
    XDestroyWindow(d_, w_);
    XCloseDisplay(d_);
  }
  // Draws wherever the server asks, for a while.
  void pump(int ms = 300) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == Expose) draw();
      }
      pause(10);
    }
  }
  void draw() {
    GC gc = XCreateGC(d_, w_, 0, nullptr);
    XWindowAttributes a;
    XGetWindowAttributes(d_, w_, &a);
    for (int x = 0; x < a.width; x += 32) {
      XSetForeground(d_, gc, stripe(x));
      XFillRectangle(d_, w_, gc, x, 0, 32, unsigned(a.height));
    }
    XFreeGC(d_, gc);
    XSync(d_, False);
  }
  Window window() const { return w_; }

 private:
  Display* d_ = nullptr;
  Window w_ = 0;
};
