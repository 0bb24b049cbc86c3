// Faces and rendered glyphs behind tfont: fontconfig finds the face after the
// substitution table, FreeType renders anti-aliased glyphs, and each strike
// (face, pixel size, bold/italic) keeps the glyphs it rendered, so that the
// same text drawn every frame is only blended, never rendered again.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace draw {

struct tglyph {
  int advance = 0;            // pixels to the next pen position
  int left = 0, top = 0;      // bitmap offset from the pen position on the baseline (top: up)
  int width = 0, height = 0;  // coverage bitmap, one byte per pixel
  // Per row the columns from the first to past the last pixel with ink (the rest is skipped),
  // then the coverage: one block, so a glyph drawn after a sleep costs few cache misses.
  std::vector<std::uint16_t> data;
  const std::uint8_t* coverage() const { return reinterpret_cast<const std::uint8_t*>(data.data() + 2 * height); }
  int inkfrom(int row) const { return data[std::size_t(row) * 2]; }
  int inkto(int row) const { return data[std::size_t(row) * 2 + 1]; }
};

struct tfaceref;  // an open FreeType face (fontengine.cpp)

// The name of the face that serves name after substitution ("Arial" ->
// "Liberation Sans"); name itself when the table has no entry.
std::string substitutefontname(const std::string& name);

// Another library of the process (the toolkit's Xft) keeps fontconfig objects
// until exit: fontconfig is then left up at exit instead of finalised under it.
void sharefontconfig();

// Brings fontconfig up through the engine, which hands it back at exit, so
// that other users of fontconfig in this room leave nothing behind; false
// when fontconfig cannot start.
bool usefontconfig();

}  // namespace draw

struct tfontstrike {
  int ascent = 0, descent = 0;  // cell above and below the baseline
  int height = 0;               // ascent + descent
  int emsize = 0;               // pixels per em
  int avecharwidth = 0, maxcharwidth = 0;
  int underlinepos = 0;         // below the baseline, top row of the line
  int underlinethickness = 1;
  mutable int descentoverhang = -1;  // tfont::DescentOverhang, -1 until worked out
  int strikeoutpos = 0;         // above the baseline, top row of the line
  std::string family, file;

  // The glyph of cp, rendered on first use; a code point no face has gives
  // the primary face's missing-glyph box. Valid until the next call: a strike
  // whose glyphs outgrow their budget starts over.
  const draw::tglyph& glyph(char32_t cp) const;

  tfontstrike() = default;
  tfontstrike(const tfontstrike&) = delete;
  tfontstrike& operator=(const tfontstrike&) = delete;
  ~tfontstrike();

  // Internals of the engine.
  draw::tfaceref* primary = nullptr;
  // The fallback face is found on the first code point the primary lacks:
  // most strikes never need it, and a CJK face costs half a megabyte.
  mutable draw::tfaceref* fallback = nullptr;
  void* primarysize = nullptr;           // FT_Size of primary at this strike's size
  mutable void* fallbacksize = nullptr;  // FT_Size of fallback
  bool synthbold = false, synthitalic = false;               // for the primary face
  mutable bool fallbackbold = false, fallbackitalic = false;  // for the fallback face
  mutable bool fallbacksought = false;
  tfontstyles style = 0;
  // Side by side, so that a figure's digits share cache lines.
  mutable std::array<std::optional<draw::tglyph>, 128> ascii{};
  mutable std::unordered_map<char32_t, std::unique_ptr<draw::tglyph>> others;
  mutable std::size_t glyphbytes = 0;

 private:
  draw::tglyph render(char32_t cp) const;
  void findfallback() const;
};

namespace draw {

// The strike for a font description. The same arguments give the same strike
// as long as a font holds it; the engine keeps a few more that no font holds,
// the least recently asked for going first.
std::shared_ptr<const tfontstrike> findstrike(const std::string& name, int height, tfontstyles style);

// The strikes the engine keeps, held by fonts or not.
std::size_t cachedstrikecount();
// How many strikes no font holds are kept.
constexpr std::size_t maxidlestrikes = 16;
// The bytes of glyphs one strike keeps.
constexpr std::size_t maxglyphbytes = 4 << 20;

}  // namespace draw
