// Logical palettes: up to 256 colour entries, shared by handle. A palette
// never changes after it is made, so handing one handle to several owners
// is safe; "giving" a palette to a bitmap just hands it the handle.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

struct tpaletteentry {
  std::uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
  friend bool operator==(const tpaletteentry&, const tpaletteentry&) = default;
};

class tpalette {
 public:
  static constexpr int maxentries = 256;
  // Entries beyond maxentries are dropped.
  explicit tpalette(std::vector<tpaletteentry> entries);

  int Count() const { return int(entries_.size()); }
  const std::vector<tpaletteentry>& Entries() const { return entries_; }
  const tpaletteentry& Entry(int i) const { return entries_[std::size_t(i)]; }
  tcolor Color(int i) const;
  // The entry closest to c (squared RGB distance); the first of equals wins,
  // so a colour that is an entry maps to its first occurrence. -1 when empty.
  int NearestIndex(tcolor c) const;

 private:
  std::vector<tpaletteentry> entries_;
};

// nullptr is "no palette" (the 0 handle).
using hpalette = std::shared_ptr<const tpalette>;

// nullptr when count is not within 1..256.
hpalette CreatePalette(const tpaletteentry* entries, int count);
// Copies up to count entries from start into out; returns how many were
// copied, or the palette's size when out is nullptr; 0 for no palette.
int GetPaletteEntries(const hpalette& palette, int start, int count, tpaletteentry* out);
// A new handle with the same entries (nullptr for nullptr).
hpalette CopyPalette(const hpalette& palette);
// The palette a bitmap of 1, 4 or 8 bits gets when it has none of its own:
// black and white; the 16 standard colours; the 16 standard colours, a
// 6 x 6 x 6 colour cube and 24 greys. nullptr for other bit counts.
hpalette DefaultPalette(int bitcount);
