#include "platform/x11/shmimage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/errortrap.h"

bool txshmimage::make(Display* d, Visual* visual, int depth, int width, int height) {
  release();
  d_ = d;
  image_ = XShmCreateImage(d, visual, unsigned(depth), ZPixmap, nullptr, &info_, unsigned(width), unsigned(height));
  if (!image_ || image_->bits_per_pixel != 32) {
    release();
    return false;
  }
  info_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(height), IPC_CREAT | 0600);
  if (info_.shmid < 0) {
    release();
    return false;
  }
  info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
  if (info_.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(info_.shmid, IPC_RMID, nullptr);
    info_.shmaddr = image_->data = nullptr;
    release();
    return false;
  }
  info_.readOnly = True;
  // A server on another machine, or one that may not see our segment, answers BadAccess.
  {
    txerrortrap trap(d);
    attached_ = XShmAttach(d, &info_) && !trap.failed();
  }
  // Marked for removal once the server holds it: the segment goes with the last detach, even after a crash.
  shmctl(info_.shmid, IPC_RMID, nullptr);
  if (!attached_) {
    release();
    return false;
  }
  return true;
}

void txshmimage::release() {
  if (attached_) {
    XShmDetach(d_, &info_);
    XSync(d_, False);  // the server lets go before the memory does
    attached_ = false;
  }
  if (info_.shmaddr) shmdt(info_.shmaddr);
  info_ = XShmSegmentInfo{};
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
}

bool txshmimage::put(Display* d, Visual* visual, int depth, Drawable target, GC gc, const tpixelview& pic,
                     const trect& r) {
  if (unusable_ || pic.bitcount != 32 || !pic.valid()) return false;
  if (!image_ || d_ != d || image_->width != pic.width || image_->height != pic.height) {
    if (!XShmQueryExtension(d) || !make(d, visual, depth, pic.width, pic.height)) {
      unusable_ = true;
      return false;
    }
  }
  trect c = {std::max(0, r.left), std::max(0, r.top), std::min(pic.width, r.right), std::min(pic.height, r.bottom)};
  if (c.right <= c.left || c.bottom <= c.top) return true;
  // The segment mirrors the picture: only the rectangle is copied in, at its own place.
  std::size_t bytes = std::size_t(c.right - c.left) * 4;
  for (int y = c.top; y < c.bottom; ++y)
    std::memcpy(image_->data + std::ptrdiff_t(y) * image_->bytes_per_line + c.left * 4, pic.row(y) + c.left * 4,
                bytes);
  XShmPutImage(d, target, gc, image_, c.left, c.top, c.left, c.top, unsigned(c.right - c.left),
               unsigned(c.bottom - c.top), False);
  return true;
}
