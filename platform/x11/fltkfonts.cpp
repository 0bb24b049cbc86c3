#include "platform/x11/fltkfonts.h"

#include <FL/Fl.H>

#include <map>
#include <string>

Fl_Font fltkfamily(const std::string& family) {
  // Four slots a family, in FLTK's order (FL_BOLD = 1, FL_ITALIC = 2): widgets
  // draw bold or italic text in the number after the plain one, and a number
  // nobody registered crashes FLTK.
  static std::map<std::string, Fl_Font> registered;
  static std::map<std::string, bool> names;  // FLTK keeps the pointers: they live as long as the program
  static Fl_Font next = FL_FREE_FONT;
  static_assert(FL_FREE_FONT % 4 == 0 && FL_BOLD == 1 && FL_ITALIC == 2);
  auto it = registered.find(family);
  if (it != registered.end()) return it->second;
  const Fl_Font base = next;
  next = Fl_Font(next + 4);
  registered.emplace(family, base);
  const char styles[4] = {' ', 'B', 'I', 'P'};  // Xft names carry the style in their first character
  for (int i = 0; i < 4; ++i) {
    auto name = names.emplace(styles[i] + family, true).first;
    Fl::set_font(Fl_Font(base + i), name->first.c_str());
  }
  return base;
}

Fl_Font fltkfont(const tfont& font) {
  int style = 0;
  if (font.Style() & fsBold) style += FL_BOLD;
  if (font.Style() & fsItalic) style += FL_ITALIC;
  return Fl_Font(fltkfamily(font.FaceFamily()) + style);
}

int fltkfontsize(const tfont& font) {
  int h = font.Height();
  if (h < 0) return -h;
  // A cell height holds the em and some leading.
  if (h > 0) return h * 6 / 7 > 0 ? h * 6 / 7 : 1;
  return 12;
}

Fl_Color fltkcolor(tcolor c) {
  return fl_rgb_color(uchar(getrvalue(c)), uchar(getgvalue(c)), uchar(getbvalue(c)));
}
