// The DIB file reader: any bytes either load into a valid store or raise.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "surface/dibrle.h"
#include "surface/internaldib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tinternaldib dib;
  try {
    tmemorydibreader in(data, size);
    dib.LoadFromReader(in);
  } catch (const std::exception&) {
    return 0;
  }
  // A loaded store is in one of the six formats and writes back out.
  (void)dib.GetPixelFormat();
  tvectordibwriter out;
  dib.SaveToWriter(out);
  const auto& h = dib.descriptor.Header;
  if (h.biCompression != 0 && dib.Width <= 4096 && dib.Height <= 4096) {
    TDIBDescriptor decoded;
    try {
      if (h.biBitCount == 8)
        Convert8BitRLETo8BitRGB(dib.descriptor, decoded);
      else
        Convert4BitRLETo4BitRGB(dib.descriptor, decoded);
      releasedescriptor(decoded);
    } catch (const EtbitmapexInvalidDIB&) {
    }
  }
  return 0;
}
