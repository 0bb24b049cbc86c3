#include "platform/x11/fltkfonts.h"

#include <FL/Fl.H>

#include <map>
#include <string>

Fl_Font fltkfont(const tfont& font) {
  static std::map<std::string, Fl_Font> registered;
  static Fl_Font next = FL_FREE_FONT;
  // Xft names carry the style in their first character.
  char style = ' ';
  bool bold = font.Style() & fsBold, italic = font.Style() & fsItalic;
  if (bold && italic)
    style = 'P';
  else if (bold)
    style = 'B';
  else if (italic)
    style = 'I';
  std::string name = style + font.FaceFamily();
  auto it = registered.find(name);
  if (it != registered.end()) return it->second;
  Fl_Font f = next;
  next = Fl_Font(next + 1);
  // FLTK keeps the pointer: the map's key lives as long as the program.
  auto res = registered.emplace(name, f);
  Fl::set_font(f, res.first->first.c_str());
  return f;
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
