// A reparenting window manager of the test's own that never tells a client
// of its frame's moves (no synthetic ConfigureNotify), as some do not. It runs
// on a connection of its own; the test hands it its events with pump().
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>

class tquietwm {
 public:
  tquietwm() : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    root_ = DefaultRootWindow(d_);
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d_, False);
  }
  ~tquietwm() {
    if (d_) XCloseDisplay(d_);
  }
  tquietwm(const tquietwm&) = delete;
  tquietwm& operator=(const tquietwm&) = delete;

  bool running() const { return d_ != nullptr; }

  void pump() {
    while (d_ && XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == MapRequest) frame(e.xmaprequest.window);
      if (e.type == ConfigureRequest) configure(e.xconfigurerequest);
    }
    if (d_) XSync(d_, False);
  }

 private:
  void frame(Window client) {
    if (!frames_.count(client)) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d_, client, &a)) return;
      Window f = XCreateSimpleWindow(d_, root_, a.x, a.y, unsigned(a.width), unsigned(a.height), 0, 0, 0);
      XAddToSaveSet(d_, client);
      XReparentWindow(d_, client, f, 0, 0);
      frames_[client] = f;
    }
    long state[2] = {NormalState, None};
    Atom wmstate = XInternAtom(d_, "WM_STATE", False);
    XChangeProperty(d_, client, wmstate, wmstate, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
    XMapWindow(d_, client);
    XMapWindow(d_, frames_[client]);
  }

  void configure(const XConfigureRequestEvent& r) {
    auto it = frames_.find(r.window);
    XWindowChanges c{};
    c.x = r.x;
    c.y = r.y;
    c.width = r.width;
    c.height = r.height;
    unsigned mask = unsigned(r.value_mask) & (CWX | CWY | CWWidth | CWHeight);
    if (it == frames_.end()) {
      XConfigureWindow(d_, r.window, mask, &c);
      return;
    }
    // The frame takes the place, the client keeps its corner of the frame.
    XConfigureWindow(d_, it->second, mask, &c);
    XConfigureWindow(d_, r.window, mask & (CWWidth | CWHeight), &c);
  }

  Display* d_;
  Window root_ = 0;
  std::map<Window, Window> frames_;
};
