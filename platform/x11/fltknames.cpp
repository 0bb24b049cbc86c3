// FLTK's own top-level windows (message boxes, the common dialogs) named as
// ours are.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <string>

#include "platform/x11/xnames.h"

namespace {

int systemhandler(void* event, void*) {
  const XEvent& e = *static_cast<XEvent*>(event);
  if (e.type != MapNotify) return 0;
  // A window of FLTK's with a title; ours (whose X window FLTK only borrows) have none.
  Fl_Window* w = fl_find(e.xmap.window);
  if (!w || w->parent() || !w->label() || w->override()) return 0;
  std::string name = w->label();
  x11settextproperty(fl_display, e.xmap.window, XA_WM_NAME, name);
  x11settextproperty(fl_display, e.xmap.window, XA_WM_ICON_NAME, w->iconlabel() ? w->iconlabel() : name);
  return 0;  // FLTK wants the event too
}

}  // namespace

void x11watchfltknames() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Fl::add_system_handler(systemhandler, nullptr);
}
