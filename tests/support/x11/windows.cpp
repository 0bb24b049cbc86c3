/*
 * Wraps Xlib queries about the window tree, attributes and class so that results come back as
 * plain values and Xlib's memory is freed here, and sends synthetic key events.
 */
#include "support/x11/windows.h"

#include <X11/Xutil.h>

bool viewable(Display* d, Window w) {
  XWindowAttributes a;
  // A window that is gone reads as not viewable, provided the installed X error handler returns.
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

Window parentof(Display* d, Window w) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  if (kids) XFree(kids);
  return parent;
}

std::vector<Window> childrenof(Display* d, Window w) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids) out.assign(kids, kids + n);
  if (kids) XFree(kids);
  return out;
}

Window findwindow(Display* d, Window under, const std::function<bool(Window)>& pred) {
  for (Window w : childrenof(d, under)) {
    if (pred(w)) return w;
    // A window is tested before its descendants, and its whole subtree before its next sibling;
    // the starting window itself is not tested.
    if (Window found = findwindow(d, w, pred)) return found;
  }
  return 0;
}

std::vector<Window> overrides(Display* d, int minwidth) {
  std::vector<Window> out;
  for (Window w : childrenof(d, DefaultRootWindow(d))) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.override_redirect && a.map_state == IsViewable && a.width > minwidth)
      out.push_back(w);
  }
  return out;
}

twindowclass windowclass(Display* d, Window w) {
  XClassHint hint{};
  twindowclass c;
  if (!XGetClassHint(d, w, &hint)) return c;
  if (hint.res_name) c.name = hint.res_name;
  if (hint.res_class) c.klass = hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return c;
}

void sendkey(Display* d, Window w, KeySym ks, unsigned state, int type) {
  XEvent e{};
  e.xkey.type = type;
  e.xkey.display = d;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.state = state;
  // Only the key comes from ks. Modifiers such as Shift have to be given in state.
  e.xkey.keycode = XKeysymToKeycode(d, ks);
  e.xkey.same_screen = True;
  // Propagation is on: if no client selected this event on w, it goes to an ancestor.
  XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  XFlush(d);
}
