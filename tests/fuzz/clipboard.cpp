// The clipboard as a source of pictures: whatever block sits under CF_DIB, both
// picture classes take it or refuse it, and the clipboard is closed afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "surface/bitmapex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hglobal block = tglobalmemory::Alloc(size);
  if (!block) return 0;
  {
    tgloballock lock(block);
    if (size) std::memcpy(lock.data(), data, size);
  }
  tclipboard& cb = Clipboard();
  cb.Clear();
  cb.SetAsHandle(CF_DIB, block);

  tbitmapex x;
  try {
    x.Assign(&cb);
  } catch (const std::exception&) {
  }
  if (cb.IsOpen()) std::abort();

  tbitmap b;
  try {
    b.LoadFromClipboardFormat(CF_DIB, cb.GetAsHandle(CF_DIB), cb.GetPalette());
  } catch (const EInvalidGraphic&) {
  }
  if (block->LockCount() != 0) std::abort();

  // What either class puts back on the clipboard, the other reads.
  if (!b.Empty()) {
    cb.Assign(b);
    tbitmapex again;
    again.Assign(&cb);
    if (again.Width() != b.Width() || again.Height() != b.Height()) std::abort();
  }
  const TDIBPixelFormat f = x.GetPixelFormat();
  if (f == pf4BitRLE || f == pf8BitRLE) return 0;  // the platform bitmap reads no RLE
  cb.Assign(x);
  tbitmap fromx;
  fromx.LoadFromClipboardFormat(CF_DIB, cb.GetAsHandle(CF_DIB), nullptr);
  if (fromx.Width() != x.Width() || fromx.Height() != x.Height()) std::abort();
  cb.Clear();
  return 0;
}
