// The hourglass on every window FLTK knows of (our forms and dialogs).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/ui/busycursor.h"

namespace {
class tfltkcursor : public tcursorservice {
 public:
  void setbusy(bool busy) override {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      w->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // The change is seen before the slow work starts, not after it.
    if (fl_display) XFlush(fl_display);
  }
};
}  // namespace

tcursorservice& realcursorservice() {
  static tfltkcursor service;
  return service;
}
