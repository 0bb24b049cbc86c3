// The form every window-manager request, tray request and family message
// takes: a client message of up to five 32-bit words about a window.
#pragma once
#include <X11/Xlib.h>

#include <initializer_list>

XEvent clientmessage(Window about, Atom type, std::initializer_list<long> words);
