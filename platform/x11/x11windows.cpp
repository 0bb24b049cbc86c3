#include "platform/x11/x11windows.h"

#include <X11/Xatom.h>

#include "platform/x11/errortrap.h"
#include "platform/x11/xatoms.h"

namespace {

bool hasproperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  if (data) XFree(data);
  return type != None;
}

// Window managers put the client one or two levels inside their frame.
Window findclient(Display* d, Window w, Atom wmstate, int depth) {
  if (hasproperty(d, w, wmstate)) return w;
  if (depth >= 3) return None;
  Window root = None, parent = None;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return None;
  Window found = None;
  for (unsigned i = n; i-- > 0 && found == None;) found = findclient(d, kids[i], wmstate, depth + 1);
  if (kids) XFree(kids);
  return found;
}

bool readfirstitem(Display* d, Window w, Atom property, Atom wanted, unsigned long& value) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1, False, wanted, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  bool ok = data && type == wanted && format == 32 && count >= 1;
  // Format-32 items arrive as longs whatever the size of long.
  if (ok) value = reinterpret_cast<unsigned long*>(data)[0];
  if (data) XFree(data);
  return ok;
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
  Atom utf8 = xatom("UTF8_STRING");
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // 1024 longs is 4 KiB of text, far beyond any caption we keep.
  if (XGetWindowProperty(d, w, property, 0, 1024, False, utf8, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  bool ok = data && type == utf8 && format == 8;
  if (ok) text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return ok;
}

bool x11readwindowproperty(Display* d, Window w, Atom property, unsigned long& value) {
  return readfirstitem(d, w, property, XA_WINDOW, value);
}

bool x11readcardinalproperty(Display* d, Window w, Atom property, unsigned long& value) {
  return readfirstitem(d, w, property, XA_CARDINAL, value);
}

bool x11haswindowmanager(Display* d) {
  Atom check = xatom("_NET_SUPPORTING_WM_CHECK");
  txerrortrap trap(d);
  unsigned long wm = 0;
  if (!x11readwindowproperty(d, DefaultRootWindow(d), check, wm) || wm == 0) return false;
  // A window manager that ended leaves its property on the root behind.
  unsigned long self = 0;
  bool alive = x11readwindowproperty(d, Window(wm), check, self) && self == wm;
  return !trap.failed() && alive;
}
