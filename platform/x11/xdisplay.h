// Internal to platform/: the X connection shared with FLTK, with the handlers
// that keep an X error or a lost server from ending the program unannounced.
#pragma once
#include <X11/Xlib.h>

// The display (FLTK's connection), opened once; nullptr when there is none.
Display* xdisplay();
inline bool xdisplayopen() { return xdisplay() != nullptr; }
// True once the connection to the server is lost: what runs on the way out
// (saving the settings) must not ask the server anything.
bool xdisplaylost();
