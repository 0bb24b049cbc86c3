// Reading and writing colour indices in DIB rows of 1, 4 and 8 bits: the
// leftmost pixel sits in the high bits of a byte.
#pragma once
#include <cstdint>

namespace draw {

inline int dibindex(const std::uint8_t* row, int x, int bitcount) {
  if (bitcount == 8) return row[x];
  if (bitcount == 4) return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// The row must be zero where it is written (the bits are ORed in).
inline void putdibindex(std::uint8_t* row, int x, int bitcount, int index) {
  if (bitcount == 8)
    row[x] = std::uint8_t(index);
  else if (bitcount == 4)
    row[x >> 1] |= std::uint8_t((x & 1) ? (index & 0x0F) : (index & 0x0F) << 4);
  else if (index)
    row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
}

}  // namespace draw
