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
  // The two halves of put, for pictures changed in several places at once:
  // stage copies r into the segment at once (false as put), and flush puts
  // every rectangle staged since the last flush on target in one request.
  bool stage(Display* d, Visual* visual, int depth, const tpixelview& pic, const trect& r);
  void flush(Drawable target, GC gc);
  bool pending() const { return !staged_.empty(); }
  // Forgets what was staged: the target no longer wants it.
  void discard() { staged_ = {}; }
  // Detaches and frees the segment; the next put makes a new one.
  void release();
  // True once shared memory has failed on this display: it is not tried again.
  bool unusable() const { return unusable_; }
  // True: the target is a 32-bit window whose alpha is the opacity, so each pixel's see-through
  // byte goes to the segment flipped (255 - it).
  void setalpha(bool on) { alpha_ = on; }

 private:
  bool make(Display* d, Visual* visual, int depth, int width, int height);

  Display* d_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo info_{};
  bool attached_ = false;
  trect staged_{};  // the bounds of what was staged and not yet put
  bool unusable_ = false;
  bool alpha_ = false;
};
