// Internal to platform/: the X connection FLTK runs its event loop on, which
// is the one our window system sends and receives family messages through.
#pragma once
#include <X11/Xlib.h>

// FLTK's display (fl_display), opened on first use; nullptr when no server can
// be reached (FLTK itself would end the program there).
Display* fltkdisplay();
