// The RLE4 decoder over arbitrary data. The first two bytes choose the
// width (1 to 256) and the row count (a multiple of 1024, so that the
// decoded image ends exactly at a guard page of its mapping); the rest is the
// encoded data, read in place so that the sanitizer sees every read.
#include <cstddef>
#include <cstdint>

#include "surface/dibrle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TDIBDescriptor src;
  src.Header.biWidth = 1 + data[0];
  src.Header.biHeight = 1024 * (1 + (data[1] & 1));
  src.Header.biBitCount = 4;
  src.Header.biCompression = BI_RLE4;
  src.Bits = const_cast<std::uint8_t*>(data + 2);
  src.ImageSize = std::int32_t(size - 2);
  TDIBDescriptor out;
  try {
    Convert4BitRLETo4BitRGB(src, out);
  } catch (const EtbitmapexInvalidDIB&) {
    return 0;
  }
  releasedescriptor(out);
  return 0;
}
