#include "surface/surfaceblock.h"

#include <algorithm>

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

std::size_t tsurfaceblock::size() const { return block_ ? block_->currentsize() : 0; }

std::size_t tsurfaceblock::copyfrom(const std::uint8_t* bits, std::size_t count) {
  if (!mapped() || !bits) return 0;
  // Through the descriptor, not the view: another process of the user can cut the
  // block down at any moment, and a copy into the view past its end is SIGBUS.
  return block_->write(0, bits, count);
}

tpoint unpacksurfacesize(std::intptr_t lparam) {
  auto v = std::uint32_t(lparam);
  return {int(v >> 16), int(v & 0xFFFF)};
}

tpoint unpacksurfaceplace(std::intptr_t lparam) {
  // Undo the borrow modulo 2^32, so that every pair of 16-bit numbers comes back whole.
  auto v = std::uint32_t(lparam);
  auto low = std::int16_t(std::uint16_t(v & 0xFFFF));
  auto high = std::int16_t(std::uint16_t((v - std::uint32_t(std::int32_t(low))) >> 16));
  return {high, low};
}
