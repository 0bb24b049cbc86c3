// The event tree's 16 x 16 pictures, drawn from character maps.
#include <array>
#include <cstdint>

#include "dialogs/_eventwizardform.h"

namespace {
using tmap = std::array<const char*, 16>;

// A lightning-struck clock face stands for events as a whole.
constexpr tmap rootmap{
    "................", ".....kkkkkk.....", "...kkwwwwwwkk...", "..kwwwwkwwwwwk..", ".kwwwwwkwwwwwwk.",
    ".kwwwwwkwwwwwwk.", "kwwwwwwkwwwwwwwk", "kwwwwwwkkkkkwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", "..kwwwwwwwwwwk..", "...kkwwwwwwkk...", ".....kkkkkk.....",
    "................"};
// Every row needs 16 characters, since eventpicture reads row[0] to row[15] without checking the
// length, and a map needs all 16 rows, as a missing one would be a null pointer.
constexpr tmap foldermap{
    "................", "................", "..kkkkk.........", ".kyYYYYk........", ".kYYYYYYkkkkkkk.",
    ".kYYYYYYYYYYYYyk", ".kYYYYYYYYYYYYyk", ".kYYYYYYYYYYYYyk", ".kYYYYYYYYYYYYyk", ".kYYYYYYYYYYYYyk",
    ".kYYYYYYYYYYYYyk", ".kYYYYYYYYYYYYyk", ".kyyyyyyyyyyyyyk", ".kkkkkkkkkkkkkkk", "................",
    "................"};
// The front flap leans: its left edge moves from column 4 to column 1 on the way down, its right
// edge from 15 to 12.
constexpr tmap openfoldermap{
    "................", "................", "..kkkkk.........", ".kyYYYYk........", ".kYYYYYYkkkkkk..",
    ".kYYYYYYYYYYYyk.", ".kYYYkkkkkkkkkkk", ".kYYkYYYYYYYYYYk", ".kYkYYYYYYYYYYk.", ".kYkYYYYYYYYYYk.",
    ".kkYYYYYYYYYYk..", ".kkYYYYYYYYYYk..", ".kYYYYYYYYYYk...", ".kkkkkkkkkkkk...", "................",
    "................"};
// A loudspeaker with its sound.
constexpr tmap eventmap{
    "................", "................", ".......kk.......", "......kBk...b...", ".....kBBk....b..",
    ".kkkkBBBk..b..b.", ".kBBBBBBk...b.b.", ".kBBBBBBk...b.b.", ".kBBBBBBk...b.b.", ".kBBBBBBk...b.b.",
    ".kkkkBBBk..b..b.", ".....kBBk....b..", "......kBk...b...", ".......kk.......", "................",
    "................"};

// Colours are packed as alpha, red, green, blue: 'Y' is opaque with red F4, green D3, blue 6A. The
// dot and any unlisted character give alpha 0, a see-through pixel.
std::uint32_t colourof(char c) {
  switch (c) {
    case 'k': return 0xFF303030;
    case 'w': return 0xFFFFFFFF;
    case 'y': return 0xFFB08020;
    case 'Y': return 0xFFF4D36A;
    case 'b': return 0xFF2050C0;
    case 'B': return 0xFF7FA6EE;
    default: return 0x00000000;
  }
}
}  // namespace

ticonimage eventpicture(teventpicture which) {
  // Any value other than the three named here gets the loudspeaker.
  const tmap& map = which == eproot ? rootmap : which == epcategory ? foldermap : which == epcategoryopen ? openfoldermap : eventmap;
  ticonimage im;
  im.width = im.height = 16;
  // Pixels are appended row by row from the top, so x = 3, y = 2 lands at index 2 * 16 + 3 = 35,
  // and 256 are stored in all.
  for (const char* row : map)
    for (int x = 0; x < 16; ++x) im.pixels.push_back(colourof(row[x]));
  return im;
}
