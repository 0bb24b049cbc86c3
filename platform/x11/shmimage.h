// Internal to platform/x11: pictures put through a shared-memory segment
// (MIT-SHM) where the server has the extension and can attach our segment, so
// a frame's pixels are not copied through the socket.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/graphics/pixelview.h"
#include "platform/types.h"

class txshmimage {
 public:
  txshmimage() = default;
  txshmimage(const txshmimage&) = delete;
  txshmimage& operator=(const txshmimage&) = delete;
  ~txshmimage() { release(); }

  // Puts the rectangle r of pic at the same place on target. False (nothing
  // sent) when shared memory cannot be used: the caller puts it another way.
  // The picture must be BGRX in the server's own 24/32-bit layout.
  bool put(Display* d, Visual* visual, int depth, Drawable target, GC gc, const tpixelview& pic, const trect& r);
  // Detaches and frees the segment; the next put makes a new one.
  void release();
  // True once shared memory has failed on this display: it is not tried again.
  bool unusable() const { return unusable_; }

 private:
  bool make(Display* d, Visual* visual, int depth, int width, int height);

  Display* d_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo info_{};
  bool attached_ = false;
  bool unusable_ = false;
};
