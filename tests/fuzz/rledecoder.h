// An RLE decoder over arbitrary data. The first two bytes choose the width
// (1 to 256) and the row count (a multiple of 1024, so that the decoded image
// ends exactly at a guard page of its mapping); the rest is the encoded data,
// read in place so that the sanitizer sees every read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "surface/dibrle.h"

inline int fuzzrledecoder(const std::uint8_t* data, std::size_t size, int bitcount, std::uint32_t compression,
                          void (*decode)(const TDIBDescriptor&, TDIBDescriptor&)) {
  if (size < 2) return 0;
  TDIBDescriptor src;
  src.Header.biWidth = 1 + data[0];
  src.Header.biHeight = 1024 * (1 + (data[1] & 1));
  src.Header.biBitCount = std::uint16_t(bitcount);
  src.Header.biCompression = compression;
  src.Bits = const_cast<std::uint8_t*>(data + 2);
  src.ImageSize = std::int32_t(size - 2);
  TDIBDescriptor out;
  try {
    decode(src, out);
  } catch (const EtbitmapexInvalidDIB&) {
    return 0;
  }
  releasedescriptor(out);
  return 0;
}
