// The window system over Xlib, on FLTK's connection so that family messages
// to our windows arrive through FLTK's event loop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <X11/Xutil.h>

#include <FL/Fl.H>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <utility>

#include "platform/ui/windowsystem.h"
#include "platform/x11/errortrap.h"
#include "platform/x11/x11windows.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xdisplay.h"
#include "platform/x11/xmessage.h"
#include "platform/x11/xnames.h"
#include "platform/x11/xproperty.h"

namespace {

// Cuts UTF-8 text to at most maxbytes without splitting a character.
std::string cututf8(std::string s, std::size_t maxbytes) {
  if (s.size() <= maxbytes) return s;
  std::size_t n = maxbytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

class tx11windowsystem : public twindowsystem {
 public:
  tx11windowsystem() {
    // 32 bits each, as the wire carries them (Xlib hands them back sign-extended).
    std::random_device random;
    token_[0] = long(std::int32_t(random() | 1u));
    token_[1] = long(std::int32_t(random()));
  }

  std::vector<hwnd> enumwindows() override {
    Display* d = display();
    if (!d) return {};
    return x11toplevelwindows(d);
  }

  bool iswindow(hwnd w) override {
    Display* d = display();
    if (!d || w == 0 || w > 0xFFFFFFFFull) return false;
    txerrortrap trap(d);
    XWindowAttributes a;
    Status ok = XGetWindowAttributes(d, Window(w), &a);
    return !trap.failed() && ok;
  }

  bool isvisible(hwnd w) override {
    Display* d = display();
    if (!d || w == 0) return false;
    txerrortrap trap(d);
    XWindowAttributes a;
    Status ok = XGetWindowAttributes(d, Window(w), &a);
    if (trap.failed() || !ok) return false;
    // Window managers unmap a minimised window; it is still shown in the taskbar, as
    // an iconic window is on the desktop the program comes from.
    return a.map_state != IsUnmapped || x11wmstate(d, Window(w)) == IconicState;
  }

  hwnd getowner(hwnd w) override {
    Display* d = display();
    if (!d || w == 0) return 0;
    txerrortrap trap(d);
    unsigned long owner = None;
    bool ok = x11readwindowproperty(d, Window(w), XA_WM_TRANSIENT_FOR, owner);
    if (trap.failed() || !ok) return 0;
    return owner;
  }

  std::string getwindowtext(hwnd w, std::size_t maxbytes) override {
    Display* d = display();
    if (!d || w == 0) return {};
    txerrortrap trap(d);
    std::string text;
    if (!x11readutf8property(d, Window(w), atom(d, "_NET_WM_NAME"), text)) {
      std::string bytes;
      Atom encoding = None;
      if (x11readbytes(d, Window(w), XA_WM_NAME, AnyPropertyType, bytes, 4096, &encoding)) {
        XTextProperty prop{reinterpret_cast<unsigned char*>(bytes.data()), encoding, 8, bytes.size()};
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(d, &prop, &list, &count) >= Success && list) {
          if (count > 0 && list[0]) text = list[0];
          XFreeStringList(list);
        } else {
          text = bytes;
        }
      }
    }
    if (trap.failed()) return {};
    // A caption ends at its first NUL, as a C string would.
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return cututf8(std::move(text), maxbytes);
  }

  bool setwindowtext(hwnd w, const std::string& text) override {
    Display* d = display();
    if (!d || w == 0) return false;
    txerrortrap trap(d);
    x11setwindowname(d, Window(w), text, false);
    return !trap.failed();
  }

  std::intptr_t sendmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    if (auto it = receivers_.find(w); it != receivers_.end())
      return it->second->receivemessage(msg, wparam, lparam);
    Display* d = display();
    if (d && w != 0) deliver(d, w, msg, wparam, lparam);
    return 0;
  }

  bool postmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    Display* d = display();
    if (!d || w == 0) return false;
    return deliver(d, w, msg, wparam, lparam);
  }

  bool showwindow(hwnd w, bool show) override {
    Display* d = display();
    if (!d || w == 0) return false;
    txerrortrap trap(d);
    if (show)
      XMapWindow(d, Window(w));
    else
      XWithdrawWindow(d, Window(w), DefaultScreen(d));
    if (trap.failed()) return false;
    // Return once the window manager has done it (at most 100 ms), as a caller that shows a
    // window and then hands the focus on expects; else a late map takes the focus back.
    for (int i = 0; i < 100; ++i) {
      XWindowAttributes wa;
      if (!XGetWindowAttributes(d, Window(w), &wa)) break;
      if ((wa.map_state == IsViewable) == show) break;
      usleep(1000);
    }
    return !trap.failed();
  }

  hwnd getforegroundwindow() override {
    Display* d = display();
    if (!d) return 0;
    txerrortrap trap(d);
    Window root = DefaultRootWindow(d);
    unsigned long active = 0;
    if (x11readwindowproperty(d, root, atom(d, "_NET_ACTIVE_WINDOW"), active) && active != 0)
      return active;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (trap.failed() || focus == None || focus == PointerRoot) return 0;
    return focus;
  }

  bool setforegroundwindow(hwnd w) override {
    Display* d = display();
    if (!d || w == 0) return false;
    txerrortrap trap(d);
    Window root = DefaultRootWindow(d);
    if (x11haswindowmanager(d)) {
      // 2: from a pager, which window managers obey without focus-stealing rules.
      XEvent e = clientmessage(Window(w), atom(d, "_NET_ACTIVE_WINDOW"), {2, CurrentTime});
      XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
      XRaiseWindow(d, Window(w));
      XSetInputFocus(d, Window(w), RevertToParent, CurrentTime);
    }
    return !trap.failed();
  }

  int getwindowprocessid(hwnd w) override {
    Display* d = display();
    if (!d || w == 0) return 0;
    txerrortrap trap(d);
    unsigned long pid = 0;
    bool ok = x11readcardinalproperty(d, Window(w), atom(d, "_NET_WM_PID"), pid);
    if (trap.failed() || !ok) return 0;
    return int(pid);
  }

  bool sameclient(hwnd a, hwnd b) override {
    Display* d = display();
    if (!d || a == 0 || b == 0) return false;
    for (int i = 0; i < ScreenCount(d); ++i)
      if (a == RootWindow(d, i) || b == RootWindow(d, i)) return false;
    // The server gives every client the same number of low id bits to count
    // in: what lies above them names the client.
    const XID mask = reinterpret_cast<_XPrivDisplay>(d)->private4;  // the connection's resource_mask
    return (a & ~hwnd(mask)) == (b & ~hwnd(mask));
  }

  tpoint getcursorpos() override {
    Display* d = display();
    if (!d) return {};
    Window rootret, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &rootret, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
  }

  void registerreceiver(hwnd w, tmessagereceiver* r) override {
    if (w == 0 || !r) return;
    display();  // installs the handler that receives our messages
    receivers_[w] = r;
  }

  void unregisterreceiver(hwnd w) override { receivers_.erase(w); }

  bool getwindowrect(hwnd w, trect& r) override {
    Display* d = display();
    if (!d || w == 0 || w > 0xFFFFFFFFull) return false;
    txerrortrap trap(d);
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child;
    bool ok = XGetWindowAttributes(d, Window(w), &a) &&
              XTranslateCoordinates(d, Window(w), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (trap.failed() || !ok) return false;
    r = {x, y, x + a.width, y + a.height};
    return true;
  }

  // A screen-sized override-redirect window mapped and unmapped: everything
  // it covered gets an Expose. Without a background it shows what was there,
  // so nothing flashes while it is up.
  void redrawscreen() override {
    Display* d = display();
    if (!d) return;
    int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = None;
    a.backing_store = NotUseful;
    a.save_under = False;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(DisplayWidth(d, screen)),
                             unsigned(DisplayHeight(d, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixmap | CWBackingStore | CWSaveUnder, &a);
    XMapRaised(d, w);
    XSync(d, False);
    XUnmapWindow(d, w);
    XDestroyWindow(d, w);
    XFlush(d);
  }

 private:
  Display* display() {
    Display* d = xdisplay();
    if (d && !handlerinstalled_) {
      handlerinstalled_ = true;
      messageatom_ = xatom("_VANTOR_MESSAGE");
      Fl::add_system_handler(&tx11windowsystem::systemhandler, this);
    }
    return d;
  }

  static Atom atom(Display*, const char* name) { return xatom(name); }

  bool deliver(Display* d, hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    txerrortrap trap(d);
    XEvent e = clientmessage(Window(w), messageatom_,
                             {long(msg), long(std::uint32_t(wparam)), long(std::int32_t(lparam))});
    // Our own windows tell our posts from other clients' by a number only this process knows
    // (the server hands an event sent with an empty mask to the window's creator alone).
    if (receivers_.count(w)) {
      e.xclient.data.l[3] = token_[0];
      e.xclient.data.l[4] = token_[1];
    }
    // An empty event mask delivers to the client that created the window.
    Status ok = XSendEvent(d, Window(w), False, NoEventMask, &e);
    return !trap.failed() && ok;
  }

  // Runs for every X event FLTK reads; 1 keeps ours from FLTK, which would
  // take a message whose first long equals WM_DELETE_WINDOW for a close.
  static int systemhandler(void* event, void* data) {
    auto* self = static_cast<tx11windowsystem*>(data);
    auto* e = static_cast<XEvent*>(event);
    if (e->type != ClientMessage || e->xclient.message_type != self->messageatom_) return 0;
    auto it = self->receivers_.find(e->xclient.window);
    if (it == self->receivers_.end()) return 1;
    unsigned msg = unsigned(std::uint32_t(e->xclient.data.l[0]));
    bool ours = e->xclient.data.l[3] == self->token_[0] && e->xclient.data.l[4] == self->token_[1];
    // Any client may send to any window: from others only the family's messages count.
    if (!ours && !isfamilymessage(msg)) return 1;
    it->second->receivemessage(msg, std::uint32_t(e->xclient.data.l[1]), std::int32_t(e->xclient.data.l[2]));
    return 1;
  }

  std::map<hwnd, tmessagereceiver*> receivers_;
  bool handlerinstalled_ = false;
  long token_[2] = {0, 0};  // in the two last longs of our posts to our own windows
  Atom messageatom_ = None;
};

tx11windowsystem& x11windowsystem() {
  static tx11windowsystem* ws = new tx11windowsystem;  // lives to the end: FLTK keeps its handler
  return *ws;
}

twindowsystem* installed = nullptr;

}  // namespace

twindowsystem& windowsystem() { return installed ? *installed : x11windowsystem(); }

twindowsystem* setwindowsystem(twindowsystem* ws) { return std::exchange(installed, ws); }
