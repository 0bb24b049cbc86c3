/*
 * Turns a font description into a strike and a code point into a rendered glyph. findstrike looks
 * in the engine's cache and on a miss has makestrike match a face, work out the metrics and create
 * a FreeType size; the strike's glyph then renders on demand and caches. Strikes of different
 * sizes share one open face, so each must activate its own size before loading from it. The engine
 * owns the library and the faces, while fonts may hold strikes beyond its end, which is why
 * engineup guards the strike's destructor.
 */
#include "platform/fonts/fontengine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace draw {

// One per font file and index, owned by the engine and kept until it ends, so strikes may hold
// plain pointers to it.
struct tfaceref {
  FT_Face face = nullptr;
  std::string file;
  std::string family;
};

namespace {

// Names the forms use for Windows faces and the installed faces that stand
// in for them (metric-compatible where such a face exists).
struct tsubstitute {
  const char* name;
  const char* face;
};
constexpr tsubstitute substitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
};

// What a font name without a face of its own is drawn in.
constexpr const char* defaultfacename = "ＭＳ Ｐゴシック";
// Where glyphs the chosen face lacks come from (Japanese text in "Arial").
constexpr const char* fallbackfacename = "IPAPGothic";
// Enough for every text a monitor shows; a strike that outgrows it or maxglyphbytes starts over.
constexpr std::size_t maxcachedglyphs = 4096;
// Far beyond any panel's cell, and a glyph FreeType renders at it stays near a megabyte
// (a profile asking for 25600 pixels would want 600 MB for one letter).
constexpr int maxemsize = 1024;
// Read only when the engine is torn down, so setting it at any time before exit is enough.
bool fontconfigshared = false;
// A font may outlive the engine at exit; FreeType then has freed its sizes already.
bool engineup = false;

struct tengine {
  FT_Library library = nullptr;
  bool fcready = false;
  std::map<std::pair<std::string, int>, std::unique_ptr<tfaceref>> faces;
  // lastuse is the value of the uses counter at the latest request; a smaller one means asked for
  // longer ago.
  struct tkeptstrike {
    std::shared_ptr<tfontstrike> strike;
    std::uint64_t lastuse = 0;
  };
  std::unordered_map<std::string, tkeptstrike> strikes;
  std::uint64_t uses = 0;

  tengine() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    fcready = FcInit() == FcTrue;
    engineup = true;
  }
  ~tengine() {
    // The order matters: strikes that only the cache holds free their sizes here while engineup is
    // still true. Those a font still holds see it false later and leave their sizes alone, because
    // FT_Done_Face frees a face's sizes with it.
    strikes.clear();
    engineup = false;
    for (auto& [key, f] : faces)
      if (f->face) FT_Done_Face(f->face);
    faces.clear();
    if (library) FT_Done_FreeType(library);
    // Hands back fontconfig's configuration at exit (else leak checkers
    // report it); the library starts afresh if anything asks again.
    if (fcready && !fontconfigshared) FcFini();
  }

  tfaceref* openface(const std::string& file, int index, const std::string& family) {
    // The slot stays even when the file cannot be opened, so a bad file is tried once and gives
    // nullptr from then on.
    auto& slot = faces[{file, index}];
    if (!slot) {
      slot = std::make_unique<tfaceref>();
      slot->file = file;
      slot->family = family;
      if (library && FT_New_Face(library, file.c_str(), index, &slot->face) != 0) slot->face = nullptr;
      if (slot->face && !slot->face->charmap) FT_Select_Charmap(slot->face, FT_ENCODING_UNICODE);
    }
    return slot->face ? slot.get() : nullptr;
  }

  struct tmatch {
    tfaceref* face = nullptr;
    bool bold = false, italic = false;
  };

  // Finds the installed face closest to the request. fontconfig usually offers some face even for
  // an unknown family, so a null face means that it is down, found nothing or named a file that
  // would not open.
  tmatch match(const std::string& family, bool bold, bool italic) {
    tmatch m;
    if (!fcready) return m;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!found) return m;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(found, FC_INDEX, 0, &index);
      FcPatternGetString(found, FC_FAMILY, 0, &fam);
      m.face = openface(reinterpret_cast<const char*>(file), index,
                        fam ? reinterpret_cast<const char*>(fam) : family);
      // fontconfig reports the asked-for style for faces it would embolden or
      // slant itself; what counts is the face's own design.
      if (m.face) {
        FT_Face face = m.face->face;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // A version of 0xFFFF marks a missing OS/2 table. A weight of 600 or more counts as bold,
        // so such a face is not emboldened a second time.
        m.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) ||
                 (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
        m.italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
      }
    }
    // file and fam point into this pattern, so it may go only after openface has copied them.
    FcPatternDestroy(found);
    return m;
  }
};

tengine& engine() {
  static tengine e;
  return e;
}

// Gives a strike a size object of its own on the shared face. FT_Set_Pixel_Sizes acts on the
// active size, so the new one is activated first; otherwise another strike's size would change.
FT_Size newsize(tfaceref* f, int em) {
  FT_Size size = nullptr;
  if (!f || FT_New_Size(f->face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(std::max(em, 1))) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  return size;
}

// Scales font units to whole pixels: 1854 units at 16 pixels per em and 2048 units per em give
// 14.48, so 14.
int roundunits(long units, int em, int upem) {
  return int(std::lround(double(units) * em / (upem > 0 ? upem : 1)));
}

// Fills in the pixel metrics from a height that is either the cell (positive) or the em
// (negative). With 2048 units per em, ascent 1854 and descent 434, a height of 20 gives em 18,
// ascent 16 and descent 4; a height of -16 gives em 16, ascent 14 and descent 3, a cell of 17.
void setupmetrics(tfontstrike& s, int height) {
  FT_Face face = s.primary->face;
  const int upem = face->units_per_EM ? face->units_per_EM : 2048;
  // FreeType counts the descender as negative below the baseline; here both are distances. The
  // Windows ascent and descent replace them where the face has any.
  long asc = face->ascender, desc = -face->descender;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  if (asc + desc <= 0) {
    asc = upem * 4 / 5;
    desc = upem - asc;
  }
  if (height > 0) {
    // A positive height is the cell: the em follows from the face's proportions.
    s.emsize = std::max(1, int(std::lround(double(height) * upem / double(asc + desc))));
    s.ascent = int(std::lround(double(height) * asc / double(asc + desc)));
    // The remainder, not a rounding of its own, so that the two add up to exactly the height asked
    // for.
    s.descent = height - s.ascent;
  } else {
    s.emsize = std::max(1, -height);
    s.ascent = roundunits(asc, s.emsize, upem);
    s.descent = roundunits(desc, s.emsize, upem);
  }
  s.height = s.ascent + s.descent;
  s.underlinethickness = std::max(1, roundunits(face->underline_thickness, s.emsize, upem));
  // FreeType gives the middle of the underline, so half its thickness comes off to reach the top
  // row. At least 1 keeps it clear of the baseline.
  s.underlinepos = std::max(1, roundunits(-face->underline_position, s.emsize, upem) - s.underlinethickness / 2);
  long strikepos = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition
                                                                                 : upem * 26 / 100;
  s.strikeoutpos = std::max(1, roundunits(strikepos, s.emsize, upem));
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    s.avecharwidth = roundunits(os2->xAvgCharWidth, s.emsize, upem);
  else
    s.avecharwidth = std::max(1, s.emsize / 2);
  s.maxcharwidth = std::max(s.avecharwidth, roundunits(face->max_advance_width, s.emsize, upem));
}

// Builds a strike without caching it. The result is never null, but its primary face is when no
// font could be found, and its metrics then stay at their defaults.
std::shared_ptr<tfontstrike> makestrike(const std::string& name, int height, tfontstyles style) {
  tengine& e = engine();
  auto s = std::make_shared<tfontstrike>();
  const bool bold = style & fsBold, italic = style & fsItalic;
  const std::string wanted = substitutefontname(name.empty() ? std::string(defaultfacename) : name);
  tengine::tmatch m = e.match(wanted, bold, italic);
  if (!m.face) m = e.match(substitutefontname(defaultfacename), bold, italic);
  s->primary = m.face;
  if (!s->primary) return s;  // no fonts at all: text measures 0 and draws nothing
  // Only what the face itself lacks is imitated: a bold request met by a true bold face is drawn
  // as it is.
  s->synthbold = bold && !m.bold;
  s->synthitalic = italic && !m.italic;
  s->family = s->primary->family;
  s->file = s->primary->file;
  // Height 0 stands for an em of 12 pixels. The clamp keeps the sign and so the meaning: -25600
  // becomes an em of 1024.
  setupmetrics(*s, height == 0 ? -12 : std::clamp(height, -maxemsize, maxemsize));
  s->primarysize = newsize(s->primary, s->emsize);
  s->style = style;
  return s;
}

// Writes the strike's mutable fallback fields, so it works on a const strike. A fallback equal to
// the primary is dropped, since it would lack the same glyphs.
void findfallback(const tfontstrike& s) {
  const bool bold = s.style & fsBold, italic = s.style & fsItalic;
  tengine::tmatch fb = engine().match(fallbackfacename, bold, italic);
  if (!fb.face || fb.face == s.primary) return;
  s.fallbackbold = bold && !fb.bold;
  s.fallbackitalic = italic && !fb.italic;
  s.fallback = fb.face;
  s.fallbacksize = newsize(s.fallback, s.emsize);
  // Keeps the rule render relies on: a fallback that is set has a size.
  if (!s.fallbacksize) s.fallback = nullptr;
}

}  // namespace

void sharefontconfig() { fontconfigshared = true; }

bool usefontconfig() { return engine().fcready; }

// Matches the whole name, case included, and looks only once: the result is not substituted again.
std::string substitutefontname(const std::string& name) {
  for (const auto& sub : substitutes)
    if (name == sub.name) return sub.face;
  return name;
}

std::shared_ptr<const tfontstrike> findstrike(const std::string& name, int height, tfontstyles style) {
  tengine& e = engine();
  // The zero byte ends the name, so "A1" at height 2 and "A" at height 12 get different keys.
  // Style bits other than bold and italic are left out, so fonts that differ only in those share a
  // strike.
  std::string key = name;
  key += '\0';
  key += std::to_string(height);
  key += '/';
  key += std::to_string(style & (fsBold | fsItalic));
  auto [it, added] = e.strikes.try_emplace(std::move(key));
  it->second.lastuse = ++e.uses;
  if (!added) return it->second.strike;
  it->second.strike = makestrike(name, height, style);
  // This second reference lifts the new strike's use count above 1, so the scan below passes over
  // it and cannot evict it.
  std::shared_ptr<const tfontstrike> found = it->second.strike;
  // Only on a new strike, so a hit costs one lookup: drop the idle one asked for least recently
  // (a handful at most, so a scan beats keeping an order).
  std::size_t idle = 0;
  auto oldest = e.strikes.end();
  for (auto i = e.strikes.begin(); i != e.strikes.end(); ++i) {
    if (i->second.strike.use_count() > 1) continue;
    ++idle;
    if (oldest == e.strikes.end() || i->second.lastuse < oldest->second.lastuse) oldest = i;
  }
  // The new one counts as idle too: most callers let go of it soon.
  if (idle + 1 > maxidlestrikes) e.strikes.erase(oldest);
  return found;
}

std::size_t cachedstrikecount() { return engine().strikes.size(); }

}  // namespace draw

void tfontstrike::findfallback() const {
  // Set before the search, so a fallback that cannot be found is not sought again for each missing
  // glyph.
  fallbacksought = true;
  draw::findfallback(*this);
}

tfontstrike::~tfontstrike() {
  if (!draw::engineup) return;
  if (primarysize) FT_Done_Size(static_cast<FT_Size>(primarysize));
  if (fallbacksize) FT_Done_Size(static_cast<FT_Size>(fallbacksize));
}

// Hits return before the budget check, so only rendering a new glyph can clear the cache and end
// the life of references handed out earlier.
const draw::tglyph& tfontstrike::glyph(char32_t cp) const {
  if (cp < 128 && ascii[cp]) return *ascii[cp];
  if (cp >= 128)
    if (auto it = others.find(cp); it != others.end()) return *it->second;
  draw::tglyph g = render(cp);
  // Counts the glyph's own record and its data, two bytes per element; the sum is held against
  // maxglyphbytes before the glyph is stored.
  const std::size_t bytes = sizeof g + g.data.size() * sizeof g.data[0];
  if (others.size() >= draw::maxcachedglyphs || glyphbytes + bytes > draw::maxglyphbytes) {
    // Starting over drops the glyphs handed out before: callers hold one at a time.
    others.clear();
    for (auto& a : ascii) a.reset();
    glyphbytes = 0;
  }
  glyphbytes += bytes;
  if (cp < 128) return ascii[cp].emplace(std::move(g));
  return *others.emplace(cp, std::make_unique<draw::tglyph>(std::move(g))).first->second;
}

// Renders one glyph, uncached. A strike without a face or a failed load gives an empty glyph with
// advance 0; a failure after that still keeps the advance.
draw::tglyph tfontstrike::render(char32_t cp) const {
  draw::tglyph glyph;
  if (!primary || !primarysize) return glyph;
  draw::tfaceref* f = primary;
  FT_Size size = static_cast<FT_Size>(primarysize);
  FT_UInt index = FT_Get_Char_Index(f->face, cp);
  bool emboldened = synthbold, slanted = synthitalic;
  // Index 0 is the missing glyph. If the fallback lacks the code point too, index stays 0 and the
  // primary draws its box.
  if (index == 0 && !fallbacksought) findfallback();
  if (index == 0 && fallback) {
    FT_UInt other = FT_Get_Char_Index(fallback->face, cp);
    if (other != 0) {
      f = fallback;
      emboldened = fallbackbold;
      slanted = fallbackitalic;
      size = static_cast<FT_Size>(fallbacksize);
      index = other;
    }
  }
  // The face is shared, and another strike may have left its own size active.
  FT_Activate_Size(size);
  // Leaves out embedded bitmaps, because slanting works on outlines only.
  if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = f->face->glyph;
  if (slanted) FT_GlyphSlot_Oblique(slot);
  if (emboldened) FT_GlyphSlot_Embolden(slot);
  // Read after emboldening, which can widen the advance. It comes in 64ths of a pixel and is
  // rounded: 415 gives 6, 416 gives 7.
  glyph.advance = int((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // A space ends here: no bitmap, but its advance is set.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = int(bm.width);
  glyph.height = int(bm.rows);
  const std::size_t pixels = std::size_t(glyph.width) * std::size_t(glyph.height);
  // Two elements per row for the ink columns, then the coverage at two pixels per element, rounded
  // up: 7 by 5 pixels take 10 + 18 = 28. The height must be set by now, as coverage() uses it to
  // find its start.
  glyph.data.assign(std::size_t(glyph.height) * 2 + (pixels + 1) / 2, 0);
  auto* coverage = const_cast<std::uint8_t*>(glyph.coverage());
  for (int y = 0; y < glyph.height; ++y) {
    std::uint8_t* row = coverage + std::size_t(y) * std::size_t(glyph.width);
    // Copied row by row because pitch, the step between FreeType's rows, may differ from the
    // width.
    std::memcpy(row, bm.buffer + std::ptrdiff_t(y) * bm.pitch, std::size_t(glyph.width));
    // Narrows the row to its ink: 0 0 9 7 0 gives from 2, to 4. In a blank row both end at the
    // width, an empty span.
    int from = 0, to = glyph.width;
    while (from < to && row[from] == 0) ++from;
    while (to > from && row[to - 1] == 0) --to;
    glyph.data[std::size_t(y) * 2] = std::uint16_t(std::min(from, 65535));
    glyph.data[std::size_t(y) * 2 + 1] = std::uint16_t(std::min(to, 65535));
  }
  return glyph;
}
