// Builders of DIB bytes and stores for the bitmap library's tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "surface/internaldib.h"

using bytes = std::vector<std::uint8_t>;

inline void put16(bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void put32(bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A 40-byte info header.
inline bytes infoheader(int width, int height, int bitcount, std::uint32_t compression = 0,
                        std::uint32_t clrused = 0, std::uint32_t sizeimage = 0) {
  bytes b;
  put32(b, 40);
  put32(b, std::uint32_t(width));
  put32(b, std::uint32_t(height));
  put16(b, 1);
  put16(b, std::uint32_t(bitcount));
  put32(b, compression);
  put32(b, sizeimage);
  put32(b, 0);
  put32(b, 0);
  put32(b, clrused);
  put32(b, 0);
  return b;
}

// A whole file: file header (file size = everything, offset as given or
// right after the header and colours) + body.
inline bytes dibfile(const bytes& body, std::uint32_t offset = 0, std::int64_t filesize = -1) {
  bytes b;
  put16(b, 0x4D42);
  put32(b, std::uint32_t(filesize >= 0 ? filesize : std::int64_t(14 + body.size())));
  put32(b, 0);
  put32(b, offset);
  append(b, body);
  return b;
}

inline void loadbytes(tinternaldib& dib, const bytes& file) {
  tmemorydibreader in(file.data(), file.size());
  dib.LoadFromReader(in);
}

inline bytes savebytes(const tinternaldib& dib) {
  tvectordibwriter out;
  dib.SaveToWriter(out);
  return out.bytes;
}

inline bytes pixelbytes(const TDIBDescriptor& d) { return bytes(d.Bits, d.Bits + d.ImageSize); }

// A store of the given shape with its pixel bytes set from `pixels` (row by
// row in storage order, padded by the caller).
inline void setpixels(tinternaldib& dib, const bytes& pixels) {
  std::memcpy(dib.descriptor.Bits, pixels.data(), std::min<std::size_t>(pixels.size(), std::size_t(dib.descriptor.ImageSize)));
}

// Owns a descriptor made by a conversion routine.
struct ownedescriptor {
  TDIBDescriptor d;
  ~ownedescriptor() { releasedescriptor(d); }
};
