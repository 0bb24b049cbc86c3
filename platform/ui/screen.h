// What the program asks of the screen: its colour depth and the work area
// (the desktop less the panels a window manager reserves). Tests replace it.
#pragma once
#include "platform/types.h"

class tscreeninfo {
 public:
  virtual ~tscreeninfo() = default;
  // Bits per pixel of the default visual's pixel layout (32 on a usual
  // 24-bit-deep X screen, 8 on a palette screen).
  virtual int bitsperpixel() = 0;
  // The work area of the current desktop in screen pixels.
  virtual trect workarea() = 0;
  // "Xft.dpi" of the screen's resource database (what xrdb sets and Xft clients scale by);
  // 0 when it is not set.
  virtual double resourcedpi() { return 0; }
};

// The current screen: the X server's unless a test installed another.
tscreeninfo& screeninfo();
// nullptr puts the X server's back. The caller keeps ownership; the one
// installed before (nullptr for the X server's) is returned, to be put back.
tscreeninfo* setscreeninfo(tscreeninfo* screen);
