#include "platform/x11/shmimage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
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
  staged_ = {};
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

bool txshmimage::stage(Display* d, Visual* visual, int depth, const tpixelview& pic, const trect& r) {
  if (unusable_ || pic.bitcount != 32 || !pic.valid()) return false;
  trect c = intersectrect(r, {0, 0, pic.width, pic.height});
  if (!image_ || d_ != d || image_->width != pic.width || image_->height != pic.height) {
    const trect before = staged_;
    if (!XShmQueryExtension(d) || !make(d, visual, depth, pic.width, pic.height)) {
      unusable_ = true;
      return false;
    }
    // A new segment holds none of what was staged in the old one: take that part again.
    c = unionrect(c, intersectrect(before, {0, 0, pic.width, pic.height}));
  }
  if (c.empty()) return true;
  // The segment mirrors the picture: only the rectangle is copied in, at its own place.
  std::size_t bytes = std::size_t(c.width()) * 4;
  for (int y = c.top; y < c.bottom; ++y) {
    char* to = image_->data + std::ptrdiff_t(y) * image_->bytes_per_line + c.left * 4;
    const std::uint8_t* from = pic.row(y) + c.left * 4;
    if (!alpha_) {
      std::memcpy(to, from, bytes);
      continue;
    }
    for (int x = 0; x < c.width(); ++x) {
      std::uint32_t p;
      std::memcpy(&p, from + 4 * x, 4);
      p ^= 0xFF000000u;
      std::memcpy(to + 4 * x, &p, 4);
    }
  }
  staged_ = staged_.empty() ? c : unionrect(staged_, c);
  return true;
}

void txshmimage::flush(Drawable target, GC gc) {
  trect c = staged_;
  staged_ = {};
  if (c.empty() || !image_) return;
  XShmPutImage(d_, target, gc, image_, c.left, c.top, c.left, c.top, unsigned(c.width()), unsigned(c.height()),
               False);
}

bool txshmimage::put(Display* d, Visual* visual, int depth, Drawable target, GC gc, const tpixelview& pic,
                     const trect& r) {
  discard();
  if (!stage(d, visual, depth, pic, r)) return false;
  flush(target, gc);
  return true;
}
