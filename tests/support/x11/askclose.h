// What a window manager sends when the user closes a window: WM_PROTOCOLS
// with WM_DELETE_WINDOW.
#pragma once
#include <X11/Xlib.h>

void askclose(Display* d, Window w);
