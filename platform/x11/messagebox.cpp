/*
 * Turns a message box's flags into an ask box and its result back into an ID code, the low four
 * bits choosing the buttons and the next four the icon; without a display the text goes to stderr
 * and the answer is Yes or OK.
 */
#include "platform/ui/messagebox.h"

#include <FL/fl_ask.H>

#include <cstdio>

#include "platform/ui/application.h"
#include "platform/x11/askbox.h"
#include "platform/x11/xdisplay.h"

int showmessagebox(const std::string& text, const std::string& caption, int flags) {
  int buttons = flags & 0x0F;
  if (!xdisplayopen()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == MB_YESNO ? IDYES : IDOK;
  }
  taskbox box;
  box.text = text;
  box.caption = caption;
  switch (buttons) {
    case MB_YESNO:
    case MB_OKCANCEL: {
      const bool yesno = buttons == MB_YESNO;
      box.mark = "?";
      box.beep = FL_BEEP_QUESTION;
      box.right = yesno ? "No" : "Cancel";
      box.left = yesno ? "Yes" : "OK";
      // Any result but 1 counts as No or Cancel.
      const bool left = runaskbox(box) == 1;
      return yesno ? (left ? IDYES : IDNO) : (left ? IDOK : IDCANCEL);
    }
    default: {
      const bool alarm = (flags & 0xF0) == MB_ICONERROR || (flags & 0xF0) == MB_ICONWARNING;
      box.mark = alarm ? "!" : "i";
      box.beep = alarm ? FL_BEEP_ERROR : FL_BEEP_MESSAGE;
      runaskbox(box);
      return IDOK;
    }
  }
}
