/*
 * Lists other clients' top-level windows and reads their properties from the X server. The list
 * comes from walking the root's children and searching each one for the window that carries
 * WM_STATE. The property readers fix the expected type and pass the request on, reporting by their
 * result whether a value was read. No window state is kept between calls, so callers get a fresh
 * answer.
 */
#include "platform/x11/x11windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/x11/errortrap.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xproperty.h"

namespace {

// Window managers put the client one or two levels inside their frame.
Window findclient(Display* d, Window w, Atom wmstate, int depth) {
  if (x11hasproperty(d, w, wmstate)) return w;
  // The root's child is depth 0, so a window at depth 3 is still tested but its children are not.
  if (depth >= 3) return None;
  Window root = None, parent = None;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return None;
  Window found = None;
  // Stops at the first match, so a frame holding several clients yields only its topmost branch's.
  for (unsigned i = n; i-- > 0 && found == None;) found = findclient(d, kids[i], wmstate, depth + 1);
  if (kids) XFree(kids);
  return found;
}

}  // namespace

std::vector<std::uint64_t> x11toplevelwindows(Display* d) {
  std::vector<std::uint64_t> out;
  txerrortrap trap(d);
  Window root = DefaultRootWindow(d), r = None, p = None;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &r, &p, &kids, &n)) return out;
  Atom wmstate = xatom("WM_STATE");
  // The root's children come bottom first.
  for (unsigned i = n; i-- > 0;) {
    Window c = kids[i];
    if (Window client = findclient(d, c, wmstate, 0)) {
      out.push_back(client);
      continue;
    }
    XWindowAttributes a;
    if (XGetWindowAttributes(d, c, &a) && a.c_class == InputOutput && !a.override_redirect) out.push_back(c);
  }
  if (kids) XFree(kids);
  return out;
}

bool x11readutf8property(Display* d, Window w, Atom property, std::string& text) {
  // 4 KiB of text, far beyond any caption we keep.
  return x11readbytes(d, w, property, xatom("UTF8_STRING"), text, 4096);
}

bool x11readwindowproperty(Display* d, Window w, Atom property, unsigned long& value) {
  return x11readlong(d, w, property, XA_WINDOW, value);
}

bool x11readcardinalproperty(Display* d, Window w, Atom property, unsigned long& value) {
  return x11readlong(d, w, property, XA_CARDINAL, value);
}

long x11wmstate(Display* d, Window w) {
  unsigned long state = WithdrawnState;
  if (!x11readlong(d, w, xatom("WM_STATE"), xatom("WM_STATE"), state)) return WithdrawnState;
  return long(state);
}

bool x11haswindowmanager(Display* d) {
  Atom check = xatom("_NET_SUPPORTING_WM_CHECK");
  txerrortrap trap(d);
  unsigned long wm = 0;
  if (!x11readwindowproperty(d, DefaultRootWindow(d), check, wm) || wm == 0) return false;
  // A window manager that ended leaves its property on the root behind.
  unsigned long self = 0;
  // The named window must carry the same property holding its own id, so a destroyed window, or an
  // unrelated one reusing the id, does not pass.
  bool alive = x11readwindowproperty(d, Window(wm), check, self) && self == wm;
  return !trap.failed() && alive;
}
