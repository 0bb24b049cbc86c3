// Moveable global memory blocks, the currency of the clipboard: a block has a
// size and is zero-initialised; its bytes are reached between Lock and Unlock.
// Blocks are shared by handle and freed with the last handle.
#pragma once
#include "platform/exceptions.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

constexpr unsigned GMEM_FIXED = 0x00;
constexpr unsigned GMEM_MOVEABLE = 0x02;
constexpr unsigned GMEM_ZEROINIT = 0x40;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

class tglobalmemory;
using hglobal = std::shared_ptr<tglobalmemory>;

class tglobalmemory {
 public:
  // Blocks above this size are refused: nothing on the clipboard needs them.
  static constexpr std::size_t maxsize = std::size_t(1) << 30;
  // A new block (always zero-filled, whatever the flags say); nullptr when the
  // memory cannot be had or size is above maxsize.
  static hglobal Alloc(std::size_t size, unsigned flags = GHND);

  std::size_t Size() const { return size_; }
  // The bytes; nullptr for an empty block. Valid until the matching Unlock.
  std::uint8_t* Lock();
  // False when the block was not locked.
  bool Unlock();
  int LockCount() const { return locks_; }

  tglobalmemory(const tglobalmemory&) = delete;
  tglobalmemory& operator=(const tglobalmemory&) = delete;
  ~tglobalmemory();

 private:
  tglobalmemory(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t* data_;
  std::size_t size_;
  int locks_ = 0;
};

// Locks a block for the life of a scope.
class tgloballock {
 public:
  explicit tgloballock(const hglobal& block) : block_(block), data_(block ? block->Lock() : nullptr) {}
  ~tgloballock() { if (block_) block_->Unlock(); }
  tgloballock(const tgloballock&) = delete;
  tgloballock& operator=(const tgloballock&) = delete;
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return block_ ? block_->Size() : 0; }

 private:
  hglobal block_;
  std::uint8_t* data_;
};
