// Internal to platform/: property and tree queries about other clients'
// windows. Callers hold an error trap; a window that died answers "none".
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Top-level client windows, topmost first: for each child of the root the
// window with WM_STATE (itself or, inside a window manager's frame, a
// descendant); a child without one counts only when it is an InputOutput
// window that is not override-redirect.
std::vector<std::uint64_t> x11toplevelwindows(Display* d);
bool x11readutf8property(Display* d, Window w, Atom property, std::string& text);
// A WINDOW or CARDINAL property's first item.
bool x11readwindowproperty(Display* d, Window w, Atom property, unsigned long& value);
bool x11readcardinalproperty(Display* d, Window w, Atom property, unsigned long& value);
// The state a window manager gave the window (NormalState, IconicState);
// WithdrawnState when it has none or one that is not a WM_STATE.
long x11wmstate(Display* d, Window w);
// A running window manager that follows the extended hints.
bool x11haswindowmanager(Display* d);
