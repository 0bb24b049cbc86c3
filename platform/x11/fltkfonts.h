// Internal to platform/x11: our fonts and colours as FLTK's. A font is matched
// like every other font of the program ("ＭＳ Ｐゴシック" -> IPAPGothic, "Arial"
// -> Liberation Sans) and registered with FLTK under its Xft family name.
#pragma once
#include <FL/Enumerations.H>

#include "platform/graphics/font.h"

Fl_Font fltkfont(const tfont& font);
// FLTK sizes are pixel sizes: the em height.
int fltkfontsize(const tfont& font);
Fl_Color fltkcolor(tcolor c);
