// Internal to platform/: the names of a top-level window as the desktop's
// pagers, taskbars and window managers read them.
#pragma once
#include <X11/Xlib.h>

#include <string>

// The old text property (WM_NAME, WM_ICON_NAME) for UTF-8 text: STRING (Latin-1,
// as the ICCCM defines it) where Latin-1 holds the text, COMPOUND_TEXT where
// not, UTF8_STRING for characters not even that encodes. Unchanged properties
// are not written again.
void x11settextproperty(Display* d, Window w, Atom property, const std::string& utf8);
// The caption: _NET_WM_NAME (UTF-8) and WM_NAME; with iconname the icon's name
// (_NET_WM_ICON_NAME, WM_ICON_NAME) too.
void x11setwindowname(Display* d, Window w, const std::string& utf8, bool iconname);
// FLTK writes UTF-8 into a window's WM_NAME as STRING when it shows the window:
// from now on each of its top-level windows is named again as above once it maps.
void x11watchfltknames();
