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
  std::size_t n = std::min(block_->currentsize(), surfacestride(width_) * std::size_t(height_));
  const std::uint8_t* bits = block_->data();
  if (last_.size() == n && std::equal(last_.begin(), last_.end(), bits)) return false;
  last_.assign(bits, bits + n);
  return true;
}

void tsurfaceclient::draw(tcanvas& canvas, int x, int y) const {
  if (!shown()) return;
  std::size_t stride = surfacestride(width_);
  // The client may have cut the block down since it was opened: only what it holds now is read.
  std::size_t rows = block_->currentsize() / stride;
  if (rows > std::size_t(height_)) rows = std::size_t(height_);
  if (rows == 0) return;
  // The block's first row is the picture's bottom row: a short block holds the bottom rows.
  tpixelview picture;
  picture.bits = block_->data();
  picture.width = width_;
  picture.height = int(rows);
  picture.bitcount = 24;
  picture.stride = int(stride);
  picture.bottomup = true;
  canvas.BitBlt(x, y + height_ - int(rows), width_, int(rows), picture, 0, 0, SRCCOPY);
}
