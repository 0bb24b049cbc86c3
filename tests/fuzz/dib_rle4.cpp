// The RLE4 decoder over arbitrary data (the input's layout: rledecoder.h).
#include "rledecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzrledecoder(data, size, 4, BI_RLE4, Convert4BitRLETo4BitRGB);
}
