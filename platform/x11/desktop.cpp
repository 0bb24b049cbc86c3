// The X desktop: monitors from RandR, the work area, the window manager, the
// tray and the compositing manager found through their selections and
// properties on the root window, and the root window's events turned into
// change notifications.
#include "platform/ui/desktop.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <map>
#include <string>
#include <utility>

#include "platform/ui/screen.h"
#include "platform/x11/errortrap.h"
#include "platform/x11/fltkloop.h"
#include "platform/x11/x11windows.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xdisplay.h"

namespace {

class tx11desktop : public tdesktop {
 public:
  std::vector<tmonitor> monitors() override {
    Display* d = xdisplay();
    if (!d) return {};
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    std::vector<trect> bounds;
    int base = 0, error = 0, count = 0;
    if (XRRQueryExtension(d, &base, &error)) {
      if (XRRMonitorInfo* m = XRRGetMonitors(d, root, True, &count)) {
        // The primary monitor first.
        for (int pass = 0; pass < 2; ++pass)
          for (int i = 0; i < count; ++i)
            if (bool(m[i].primary) == (pass == 0) && m[i].width > 0 && m[i].height > 0)
              bounds.push_back({m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height});
        XRRFreeMonitors(m);
      }
    }
    if (bounds.empty()) bounds.push_back({0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)});
    trect work = screeninfo().workarea();
    std::vector<tmonitor> result;
    for (const trect& b : bounds) {
      trect w = intersectrect(b, work);
      result.push_back({b, w.empty() ? b : w});
    }
    return result;
  }

  bool haswindowmanager() override {
    Display* d = xdisplay();
    return d && x11haswindowmanager(d);
  }

  bool hastray() override {
    Display* d = xdisplay();
    if (!d) return false;
    return XGetSelectionOwner(d, trayselection(d)) != None;
  }

  bool hascompositor() override {
    Display* d = xdisplay();
    if (!d) return false;
    // Followed, a compositor that just started counts once it has shown the whole screen.
    if (watching_ && fixesbase_ >= 0) return compositing_;
    return XGetSelectionOwner(d, compositorselection(d)) != None;
  }

  int subscribe(tdesktoplistener l) override {
    Display* d = xdisplay();
    if (d && !watching_) {
      watching_ = true;
      Window root = DefaultRootWindow(d);
      XWindowAttributes a{};
      XGetWindowAttributes(d, root, &a);
      XSelectInput(d, root, a.your_event_mask | PropertyChangeMask | StructureNotifyMask);
      int error = 0;
      if (XRRQueryExtension(d, &randrbase_, &error)) XRRSelectInput(d, root, RRScreenChangeNotifyMask);
      // A compositing manager announces nothing on the root: its selection's owner is watched.
      if (XFixesQueryExtension(d, &fixesbase_, &error)) {
        XFixesSelectSelectionInput(d, root, compositorselection(d),
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        compositing_ = XGetSelectionOwner(d, compositorselection(d)) != None;
      } else {
        fixesbase_ = -1;
      }
      if (!XDamageQueryExtension(d, &damagebase_, &error)) damagebase_ = -1;
      Fl::add_system_handler(systemhandler, this);
      watchtray(d);
      XFlush(d);
    }
    listeners_[++lastid_] = std::move(l);
    return lastid_;
  }

  void unsubscribe(int id) override { listeners_.erase(id); }

  static Atom trayselection(Display* d) {
    std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    return XInternAtom(d, name.c_str(), False);
  }

  static Atom compositorselection(Display* d) {
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    return XInternAtom(d, name.c_str(), False);
  }

 private:
  // A compositor that has just taken the selection draws windows over black until its first
  // picture of the whole screen (picom for about 130 ms): a window that turned translucent in
  // that time would show black where it is see-through. That picture damages the root as a
  // whole; a compositor that never paints it so (or painted it before the watch began) counts
  // after two seconds anyway.
  void startwaiting(Display* d) {
    if (damagebase_ < 0) {
      compositing_ = true;
      changed(dccompositor);
      return;
    }
    waitingserial_ = NextRequest(d);
    waiting_ = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
    // Events of later requests have later serials: the creation's own report is told apart.
    XSync(d, False);
    addlooptimeout(2.0, waited, this);
  }
  static void waited(void* self) {
    auto* desktop = static_cast<tx11desktop*>(self);
    desktop->changed(desktop->ready());
  }
  int ready() {
    stopwaiting();
    compositing_ = true;
    return dccompositor;
  }
  void stopwaiting() {
    if (waiting_ == None) return;
    removelooptimeout(waited, this);
    XDamageDestroy(xdisplay(), waiting_);
    waiting_ = None;
  }

  // The notification area's own window tells when it ends, which no root event does.
  void watchtray(Display* d) {
    Window owner = XGetSelectionOwner(d, trayselection(d));
    if (owner == None || owner == watchedtray_) return;
    txerrortrap trap(d);
    XSelectInput(d, owner, StructureNotifyMask);
    watchedtray_ = trap.failed() ? None : owner;
  }

  static int systemhandler(void* event, void* self) {
    static_cast<tx11desktop*>(self)->handle(*static_cast<XEvent*>(event));
    return 0;  // others (FLTK, the tray icon) may want the same event
  }

  void handle(const XEvent& e) {
    Display* d = xdisplay();
    Window root = DefaultRootWindow(d);
    int changes = 0;
    if (e.type == PropertyNotify && e.xproperty.window == root) {
      Atom a = e.xproperty.atom;
      if (a == xatom("_XROOTPMAP_ID") || a == xatom("ESETROOT_PMAP_ID")) changes |= dcwallpaper;
      if (a == xatom("_NET_WORKAREA")) changes |= dcworkarea;
      if (a == xatom("_NET_SUPPORTING_WM_CHECK")) changes |= dcwindowmanager;
    } else if (e.type == ClientMessage && e.xclient.window == root && e.xclient.message_type == xatom("MANAGER") &&
               Atom(e.xclient.data.l[1]) == trayselection(d)) {
      changes |= dctray;
      watchtray(d);
    } else if (e.type == DestroyNotify && watchedtray_ && e.xdestroywindow.window == watchedtray_) {
      // The notification area ended: its selection went with its window.
      watchedtray_ = None;
      changes |= dctray;
    } else if (randrbase_ && e.type == randrbase_ + RRScreenChangeNotify) {
      XRRUpdateConfiguration(const_cast<XEvent*>(&e));
      changes |= dcmonitors;
    } else if (fixesbase_ >= 0 && e.type == fixesbase_ + XFixesSelectionNotify &&
               reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection == compositorselection(d)) {
      if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).owner == None) {
        stopwaiting();
        if (std::exchange(compositing_, false)) changes |= dccompositor;
      } else if (!compositing_ && waiting_ == None) {
        startwaiting(d);
      }
    } else if (waiting_ != None && e.type == damagebase_ + XDamageNotify) {
      const auto& n = reinterpret_cast<const XDamageNotifyEvent&>(e);
      // The damage object's own report of the screen as it was comes with the request that made it.
      if (n.damage == waiting_ && n.serial > waitingserial_ && n.area.x <= 0 && n.area.y <= 0 &&
          n.area.x + n.area.width >= DisplayWidth(d, DefaultScreen(d)) &&
          n.area.y + n.area.height >= DisplayHeight(d, DefaultScreen(d)))
        changes |= ready();
    }
    changed(changes);
  }

  void changed(int changes) {
    if (!changes) return;
    auto copy = listeners_;
    for (auto& [id, l] : copy)
      if (listeners_.count(id)) l(changes);
  }

  bool watching_ = false;
  Window watchedtray_ = None;
  int randrbase_ = 0;
  int fixesbase_ = -1;
  int damagebase_ = -1;
  bool compositing_ = false;         // a compositor runs and has shown the whole screen
  Damage waiting_ = None;            // the root's damage while a new compositor is awaited
  unsigned long waitingserial_ = 0;  // the request that made it
  std::map<int, tdesktoplistener> listeners_;
  int lastid_ = 0;
};

tdesktop*& current() {
  static tdesktop* d = nullptr;
  return d;
}
}  // namespace

tdesktop& desktop() {
  static tx11desktop x11;
  return current() ? *current() : x11;
}

tdesktop* setdesktop(tdesktop* d) { return std::exchange(current(), d); }
