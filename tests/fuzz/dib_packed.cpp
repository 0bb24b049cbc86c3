// The packed (CF_DIB) reader: any block loads or is refused without a trace.
#include <cstddef>
#include <cstdint>

#include "surface/internaldib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tinternaldib dib;
  if (dib.LoadFromPacked(data, size)) {
    (void)dib.GetPixelFormat();
    (void)dib.SaveToPacked();
  }
  return 0;
}
