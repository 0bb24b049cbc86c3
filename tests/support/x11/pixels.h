// Reading what a real X server shows, for tests that look at the screen.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <vector>

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// 0x00RRGGBB of a 24-bit TrueColor pixel; ~0 when it cannot be read.
inline unsigned long pixelat(Display* d, Drawable w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return ~0ul;
  unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// A rectangle of what a drawable shows, 0x00RRGGBB row by row; empty when it cannot be read.
struct tpicture {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
  unsigned long at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // The part at x, y, w x h.
  tpicture part(int x, int y, int w, int h) const {
    tpicture p{w, h, {}};
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) p.pixels.push_back(inside(x + i, y + j) ? at(x + i, y + j) : ~0ul);
    return p;
  }
};
inline tpicture pictureof(Display* d, Drawable w, int x, int y, int width, int height) {
  tpicture p;
  XImage* img = XGetImage(d, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!img) return p;
  p.width = width;
  p.height = height;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) p.pixels.push_back(XGetPixel(img, i, j) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}
// Whether big is small with each pixel a k x k block.
inline bool enlargedfrom(const tpicture& big, const tpicture& small, int k) {
  if (small.width == 0 || big.width != small.width * k || big.height != small.height * k) return false;
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      if (big.at(x, y) != small.at(x / k, y / k)) return false;
  return true;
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
