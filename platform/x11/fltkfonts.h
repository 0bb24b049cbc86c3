// Internal to platform/x11: our fonts and colours as FLTK's. A font is matched
// like every other font of the program ("ＭＳ Ｐゴシック" -> IPAPGothic, "Arial"
// -> Liberation Sans) and registered with FLTK under its Xft family name.
#pragma once
#include <FL/Enumerations.H>

#include "platform/graphics/font.h"

#include <string>

Fl_Font fltkfont(const tfont& font);
// The plain slot of a family (the Xft family name); bold, italic and both
// follow it, as FLTK expects.
Fl_Font fltkfamily(const std::string& family);
// FLTK sizes are pixel sizes: the em height.
int fltkfontsize(const tfont& font);
Fl_Color fltkcolor(tcolor c);
