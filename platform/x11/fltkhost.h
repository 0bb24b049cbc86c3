// Internal to platform/x11: FLTK widgets on a form's own X window. FLTK takes
// the window over as one of its own (same id for the form's whole life) and
// draws it double-buffered: first the form's back buffer, then the widgets.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <memory>

#include "platform/types.h"
#include "platform/ui/formwindow.h"
#include "platform/ui/widgethost.h"

class Fl_Group;

class tfltkhost : public twidgethost {
 public:
  // Puts the form's picture of r (window coordinates) on a drawable.
  using tpainter = std::function<void(Drawable d, GC gc, const trect& r)>;
  // From now on FLTK owns the X window w and destroys it with the host.
  tfltkhost(Window w, tformwindowsink* sink, int width, int height, tpainter paint);
  ~tfltkhost() override;

  std::unique_ptr<twidgetpeer> createpeer(twidget* widget) override;
  // Draws r (the form's pixels) again: picture, then widgets.
  void invalidate(const trect& r);
  // Screen pixels to one of the form's pixels (the form's window scale).
  int scale() const;
  void setvisible(bool visible);
  // The window's size reaches FLTK through its ConfigureNotify, like any move.

  class twindow;

 private:
  std::unique_ptr<twindow> window_;
  std::shared_ptr<tfltkhost*> self_;
};
