// Looking at and driving the windows on a real X server: the tree, a window's
// class, and keys sent as the server would deliver them.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

bool viewable(Display* d, Window w);
// 0 when w is gone.
Window parentof(Display* d, Window w);
// Bottom of the stack first.
std::vector<Window> childrenof(Display* d, Window w);
// The first window below under, depth first, that pred accepts; 0 when none.
Window findwindow(Display* d, Window under, const std::function<bool(Window)>& pred);
// Mapped override-redirect top-level windows wider than minwidth, bottom first:
// where menus and tooltips live.
std::vector<Window> overrides(Display* d, int minwidth);

// The two halves of WM_CLASS, empty where unset.
struct twindowclass {
  std::string name, klass;
};
twindowclass windowclass(Display* d, Window w);

// A key event as the server would deliver it to the focused window.
void sendkey(Display* d, Window w, KeySym ks, unsigned state = 0, int type = KeyPress);
