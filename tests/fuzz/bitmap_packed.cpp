// The platform bitmap's CF_DIB reader: any block loads or raises
// EInvalidGraphic, and the block is unlocked again either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hglobal block = tglobalmemory::Alloc(size);
  if (!block) return 0;
  {
    tgloballock lock(block);
    if (size) std::memcpy(lock.data(), data, size);
  }
  tbitmap b;
  try {
    b.LoadFromClipboardFormat(CF_DIB, block, nullptr);
  } catch (const EInvalidGraphic&) {
    if (block->LockCount() != 0 || !b.Empty()) std::abort();
    return 0;
  }
  if (block->LockCount() != 0 || b.Empty()) std::abort();
  unsigned format = 0;
  hglobal saved;
  hpalette palette;
  b.SaveToClipboardFormat(format, saved, palette);
  tbitmap back;
  back.LoadFromClipboardFormat(format, saved, palette);
  if (back.Width() != b.Width() || back.Height() != b.Height()) std::abort();
  return 0;
}
