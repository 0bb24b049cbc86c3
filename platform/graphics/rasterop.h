// Ternary raster operations over byte rows: dest = f(pattern, source, dest)
// bit by bit, for the ROP code in bits 16..23 of a GDI raster operation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace draw {

constexpr std::uint8_t rop3of(std::uint32_t rop) { return std::uint8_t((rop >> 16) & 0xFF); }
constexpr bool ropusessource(std::uint8_t r) { return (((r >> 2) ^ r) & 0x33) != 0; }
constexpr bool ropusespattern(std::uint8_t r) { return (((r >> 4) ^ r) & 0x0F) != 0; }
constexpr bool ropusesdest(std::uint8_t r) { return (((r >> 1) ^ r) & 0x55) != 0; }

// Combines n bytes. s and p may be nullptr when the operation does not use
// them; s may equal d (then it is read before d is written, byte for byte).
void roprow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n, std::uint8_t rop3);

}  // namespace draw
