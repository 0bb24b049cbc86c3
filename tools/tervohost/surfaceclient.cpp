#include "tools/tervohost/surfaceclient.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "surface/surfaceblock.h"
#include "util/systemhelpers.h"

hwnd tsurfaceclient::window() const {
  std::int64_t h = readhandleblock(sharedname_ + "HWnd");
  return h > 0 ? hwnd(h) : nowindow;
}

void tsurfaceclient::created(int width, int height) {
  block_ = tsharedmemory::open(sharedname_ + "Surface");
  width_ = width;
  height_ = height;
  last_.clear();
  pictureschanged();
  trect r;
  if (!placed_ && windowsystem().getwindowrect(window(), r)) place_ = {r.left, r.top};
  placed_ = true;
}

void tsurfaceclient::released() {
  block_.reset();
  last_.clear();
}

bool tsurfaceclient::pictureschanged() {
  if (!shown()) return false;
  // Read through the descriptor into memory of our own: the client can cut its block down at any
  // moment, and a read of its mapping past the new end would kill the host with SIGBUS.
  // A size message can announce 65535 x 65535 pixels: memory for no more than the block holds.
  std::size_t want = std::min(std::size_t(surfacestride(width_)) * std::size_t(height_), block_->currentsize());
  next_.resize(want);
  next_.resize(block_->read(0, next_.data(), want));
  if (next_ == last_) return false;
  last_.swap(next_);
  return true;
}

void tsurfaceclient::draw(tcanvas& canvas, int x, int y) const {
  if (!shown()) return;
  std::size_t stride = surfacestride(width_);
  // Only the rows of the last reading: a block cut down holds fewer.
  std::size_t rows = last_.size() / stride;
  if (rows > std::size_t(height_)) rows = std::size_t(height_);
  if (rows == 0) return;
  // The block's first row is the picture's bottom row: a short block holds the bottom rows.
  tpixelview picture;
  picture.bits = const_cast<std::uint8_t*>(last_.data());  // only read: the copy is the source
  picture.width = width_;
  picture.height = int(rows);
  picture.bitcount = 24;
  picture.stride = int(stride);
  picture.bottomup = true;
  canvas.BitBlt(x, y + height_ - int(rows), width_, int(rows), picture, 0, 0, SRCCOPY);
}
