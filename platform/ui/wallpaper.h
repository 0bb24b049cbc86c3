// The desktop's picture: what the desktop itself shows under a rectangle of
// the screen, whatever windows lie above it. Transparent windows paint it as
// their background.
#pragma once
#include "platform/graphics/pixelview.h"
#include "platform/types.h"

// Shown where the desktop has no picture of its own (the system's classic teal).
constexpr tcolor cldesktop = clTeal;

class twallpaper {
 public:
  virtual ~twallpaper() = default;
  // Fills `out` (24 or 32 bits) with the desktop picture whose top-left corner
  // lies at (left, top) on the screen; the desktop colour where it has none.
  virtual void paint(int left, int top, const tpixelview& out) = 0;
};

// The current desktop: the X server's unless a test installed another.
twallpaper& wallpaper();
// nullptr puts the X server's back. The caller keeps ownership; the one
// installed before (nullptr for the X server's) is returned, to be put back.
twallpaper* setwallpaper(twallpaper* w);

// Fills a rectangle of a view with one colour; shared by the implementations.
void fillpixels(const tpixelview& out, const trect& r, tcolor c);
