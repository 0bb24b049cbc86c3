#include "gauge/displayhelpers.h"

#include "platform/ui/application.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/screen.h"

int getscreenbitsperpixel() { return screeninfo().bitsperpixel(); }

std::int32_t styletointeger(tfontstyles style) {
  std::int32_t v = 0;
  if (style & fsBold) v |= stylebitbold;
  if (style & fsItalic) v |= stylebititalic;
  if (style & fsUnderline) v |= stylebitunderline;
  if (style & fsStrikeOut) v |= stylebitstrikeout;
  return v;
}

tfontstyles integertostyle(std::int32_t value) {
  tfontstyles s = 0;
  if (value & stylebitbold) s |= fsBold;
  if (value & stylebititalic) s |= fsItalic;
  if (value & stylebitunderline) s |= fsUnderline;
  if (value & stylebitstrikeout) s |= fsStrikeOut;
  return s;
}

int getworkarearight() { return screeninfo().workarea().right; }

int getworkareabottom() { return screeninfo().workarea().bottom; }

namespace {

// Measured on a scratch canvas whose font takes only the name, size and scale of the
// given font: style and colour never change the figure.
// One canvas serves every measurement: its font keeps its strike while name
// and size stay, and each frame measures the same few fonts.
tsize measure(const std::string& text, const tfont& font) {
  static tcanvas scratch;
  scratch.Font().setName(font.Name());
  scratch.Font().setSize(font.Size());
  scratch.Font().setScale(font.Scale());
  return scratch.TextExtent(text);
}

}  // namespace

int gettextwidth(const std::string& text, const tfont& font) { return measure(text, font).cx; }

// The cell height is the font's, whatever the text: no need to walk its glyphs.
int gettextheight(const std::string&, const tfont& font) { return measure({}, font).cy; }

void processmessages() { application()->ProcessMessages(); }
