#include "surface/surfaceblock.h"

#include <algorithm>
#include <cstring>

#include "platform/os/sharedmemory.h"

tsurfaceblock::tsurfaceblock() = default;
tsurfaceblock::~tsurfaceblock() = default;

bool tsurfaceblock::create(const std::string& name, std::size_t size) {
  release();
  // A block of no bytes cannot be mapped; a picture always has a pixel.
  block_ = tsharedmemory::create(name, std::max<std::size_t>(size, 1));
  if (block_ && !block_->data()) block_.reset();
  return block_ != nullptr;
}

void tsurfaceblock::release() { block_.reset(); }

std::uint8_t* tsurfaceblock::view() const { return block_ ? block_->data() : nullptr; }

std::size_t tsurfaceblock::size() const { return block_ ? block_->size() : 0; }

std::size_t tsurfaceblock::copyfrom(const std::uint8_t* bits, std::size_t count) {
  if (!mapped() || !bits) return 0;
  std::size_t n = std::min(count, size());
  std::memcpy(view(), bits, n);
  return n;
}
