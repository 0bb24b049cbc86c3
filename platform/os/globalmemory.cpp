/*
 * Blocks are zero-filled arrays owned through a shared handle; locking only counts and moves
 * nothing, and the last handle frees the bytes whatever the count.
 */
#include "platform/os/globalmemory.h"

#include <new>

hglobal tglobalmemory::Alloc(std::size_t size, unsigned) {
  if (size > maxsize) return nullptr;
  std::uint8_t* data = nullptr;
  // A zero size still yields a valid handle, whose bytes are null.
  if (size > 0) {
    data = new (std::nothrow) std::uint8_t[size]();
    if (!data) return nullptr;
  }
  return hglobal(new tglobalmemory(data, size));
}

tglobalmemory::~tglobalmemory() { delete[] data_; }

std::uint8_t* tglobalmemory::Lock() {
  ++locks_;
  return data_;
}

bool tglobalmemory::Unlock() {
  if (locks_ == 0) return false;
  --locks_;
  return true;
}
