#include "platform/ui/messagebox.h"
#include "platform/ui/scale.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>

#include "platform/ui/application.h"
#include "platform/x11/fltkfonts.h"
#include "platform/x11/xdisplay.h"

int showmessagebox(const std::string& text, const std::string& caption, int flags) {
  int buttons = flags & 0x0F;
  if (!xdisplayopen()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == MB_YESNO ? IDYES : IDOK;
  }
  fl_message_title(caption.c_str());
  // The program's own text font, which has the Japanese glyphs FLTK's default face lacks.
  static const tfont textfont;
  fl_message_font(fltkfont(textfont), fltkfontsize(textfont) * displayscale());
  fl_close = "OK";  // the one button of MB_OK
  switch (buttons) {
    case MB_YESNO:
      return fl_choice("%s", "No", "Yes", nullptr, text.c_str()) == 1 ? IDYES : IDNO;
    case MB_OKCANCEL:
      return fl_choice("%s", "Cancel", "OK", nullptr, text.c_str()) == 1 ? IDOK : IDCANCEL;
    default:
      if ((flags & 0xF0) == MB_ICONERROR || (flags & 0xF0) == MB_ICONWARNING)
        fl_alert("%s", text.c_str());
      else
        fl_message("%s", text.c_str());
      return IDOK;
  }
}
