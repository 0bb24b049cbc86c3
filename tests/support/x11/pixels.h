// Reading what a real X server shows, for tests that look at the screen.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// 0x00RRGGBB of a 24-bit TrueColor pixel; ~0 when it cannot be read.
inline unsigned long pixelat(Display* d, Drawable w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return ~0ul;
  unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// The wallpaper pixmap the root window names; 0 when none.
inline Pixmap rootpixmap(Display* d) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_XROOTPMAP_ID", False), 0, 1, False, XA_PIXMAP, &type,
                     &format, &n, &after, &data);
  Pixmap p = data && n == 1 ? *reinterpret_cast<Pixmap*>(data) : 0;
  if (data) XFree(data);
  return p;
}
