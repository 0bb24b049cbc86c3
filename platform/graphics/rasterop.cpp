/*
 * Combines rows of bytes with a three-operand boolean function, eight bytes at a time. roprow
 * turns the operation code into a plain memory call or a run loop with a small lambda; codes
 * without a case of their own go through generic, which evaluates the truth table. Since each
 * operation works bit by bit, neither the pixel format nor the machine's byte order affects the
 * result.
 */
#include "platform/graphics/rasterop.h"

#include <cstring>

namespace draw {
namespace {

inline std::uint64_t load(const std::uint8_t* p) {
  std::uint64_t v;
  // memcpy allows any alignment, so rows may start at any byte.
  std::memcpy(&v, p, 8);
  return v;
}
inline void store(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// The whole truth table: OR of the minterms whose bit is set (index P*4+S*2+D).
inline std::uint64_t generic(std::uint64_t p, std::uint64_t s, std::uint64_t d, std::uint8_t r) {
  // For r = 0x88 bits 3 and 7 are set, giving (~p & s & d) | (p & s & d), which is s & d.
  std::uint64_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(r & (1u << i))) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

// One loop per operation and per set of operands, so that the compiler
// inlines op and vectorises the body.
template <bool P, bool S, class F>
inline void run(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n, F op) {
  std::size_t i = 0;
  // An operand whose flag is false is not dereferenced and may be null; op sees zero for it. Each
  // step loads before it stores, which is what lets s equal d.
  for (; i + 8 <= n; i += 8) store(d + i, op(P ? load(p + i) : 0, S ? load(s + i) : 0, load(d + i)));
  if (i < n) {
    // The last 1 to 7 bytes pass through zeroed buffers, so nothing beyond n is read or written: n
    // = 13 makes one full step and a rest of 5.
    std::uint8_t pt[8] = {}, st[8] = {}, dt[8] = {};
    const std::size_t rest = n - i;
    if (P) std::memcpy(pt, p + i, rest);
    if (S) std::memcpy(st, s + i, rest);
    std::memcpy(dt, d + i, rest);
    const std::uint64_t v = op(load(pt), load(st), load(dt));
    std::memcpy(d + i, &v, rest);
  }
}

}  // namespace

void roprow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n, std::uint8_t r) {
  using u = std::uint64_t;
  switch (r) {
    // memmove allows the two rows to overlap, which the word loops do not handle for shifted rows.
    case 0xCC: if (d != s) std::memmove(d, s, n); return;                      // SRCCOPY
    case 0x00: std::memset(d, 0, n); return;                                   // BLACKNESS
    case 0xFF: std::memset(d, 0xFF, n); return;                                // WHITENESS
    // The result is the destination itself, so there is nothing to write.
    case 0xAA: return;                                                         // D
    case 0x88: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return s & d; }); return;   // SRCAND
    case 0xEE: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return s | d; }); return;   // SRCPAINT
    case 0x66: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return s ^ d; }); return;   // SRCINVERT
    case 0x44: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return s & ~d; }); return;  // SRCERASE
    case 0x33: run<false, true>(d, s, nullptr, n, [](u, u s, u) { return ~s; }); return;        // NOTSRCCOPY
    case 0x11: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return ~(s | d); }); return;  // NOTSRCERASE
    case 0xBB: run<false, true>(d, s, nullptr, n, [](u, u s, u d) { return ~s | d; }); return;  // MERGEPAINT
    case 0x55: run<false, false>(d, nullptr, nullptr, n, [](u, u, u d) { return ~d; }); return;  // DSTINVERT
    case 0xF0: std::memcpy(d, p, n); return;                                   // PATCOPY
    case 0x5A: run<true, false>(d, nullptr, p, n, [](u p, u, u d) { return p ^ d; }); return;   // PATINVERT
    case 0xC0: run<true, true>(d, s, p, n, [](u p, u s, u) { return p & s; }); return;         // MERGECOPY
    case 0xFB: run<true, true>(d, s, p, n, [](u p, u s, u d) { return p | ~s | d; }); return;  // PATPAINT
    default:
    {
      // Operands the operation ignores may be missing.
      auto g = [r](u p, u s, u d) { return generic(p, s, d, r); };
      // The loop is chosen by which pointers were given, not by what r uses. A missing operand
      // reads as zero, which changes nothing if r ignores it.
      if (p && s)
        run<true, true>(d, s, p, n, g);
      else if (p)
        run<true, false>(d, nullptr, p, n, g);
      else if (s)
        run<false, true>(d, s, nullptr, n, g);
      else
        run<false, false>(d, nullptr, nullptr, n, g);
    }
  }
}

}  // namespace draw
