#include "platform/x11/fltkdisplay.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/fonts/fontengine.h"
#include "platform/x11/fltkoptions.h"

Display* fltkdisplay() {
  if (fl_display) return fl_display;
  static bool failed = false;
  if (failed) return nullptr;
  usefltkdefaultoptions();
  // Try the server ourselves first: fl_open_display() exits without one.
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    failed = true;
    return nullptr;
  }
  fl_open_display(d);
  // FLTK draws its text with Xft, which holds fontconfig's objects until exit.
  draw::sharefontconfig();
  return fl_display;
}
