#include "platform/ui/messagebox.h"
#include "platform/ui/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>

#include "platform/ui/application.h"
#include "platform/x11/fltkfonts.h"
#include "platform/x11/xdisplay.h"

namespace {
// FLTK's message box as fl_message, fl_alert and fl_choice lay it out, each size
// k times larger and measured at that size: the toolkit's own box cannot be
// enlarged. b0 is the right button (Escape, the window's close; none in a box of one
// button), b1 the default on its left (Enter); returns the button pressed, 0 for a close.
int ask(const char* mark, int beep, const std::string& text, const std::string& caption, const char* b0,
        const char* b1) {
  fl_beep(beep);
  const int k = displayscale();
  Fl::pushed(nullptr);
  Fl_Group* current = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Window win(410 * k, 103 * k);
  win.copy_label(caption.c_str());
  auto* message = new Fl_Box(60 * k, 25 * k, 340 * k, 20 * k);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  message->copy_label(text.c_str());
  // The program's own text font, which has the Japanese glyphs FLTK's default face lacks.
  static const tfont textfont;
  message->labelfont(fltkfont(textfont));
  message->labelsize(fltkfontsize(textfont) * k);
  auto* icon = new Fl_Box(10 * k, 10 * k, 50 * k, 50 * k, mark);
  icon->box(FL_THIN_UP_BOX);
  icon->labelfont(FL_TIMES_BOLD);
  icon->color(FL_WHITE);
  icon->labelcolor(FL_BLUE);
  Fl_Button* button[2] = {b0 ? new Fl_Button(0, 0, 1, 1, b0) : nullptr, new Fl_Return_Button(0, 0, 1, 1, b1)};
  win.end();
  int answer = 0;
  for (int i = 0; i < 2; ++i)
    if (button[i]) {
      button[i]->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
      button[i]->labelsize(FL_NORMAL_SIZE * k);
      button[i]->callback(
          [](Fl_Widget* b, long i) {
            *static_cast<int*>(b->window()->user_data()) = int(i);
            b->window()->hide();
          },
          long(i));
    }
  if (button[0]) button[0]->shortcut(FL_Escape);
  win.callback(
      [](Fl_Widget* w, void* a) {
        *static_cast<int*>(a) = 0;
        w->hide();
      },
      &answer);
  Fl_Group::current(current);

  // The text unwrapped, with room around it; the buttons as wide as their labels, right to left.
  fl_font(message->labelfont(), message->labelsize());
  int mw = 0, mh = 0;
  fl_measure(message->label(), mw, mh);
  mw = std::max(mw + 10 * k, 340 * k);
  mh = std::max(mh + 10 * k, 30 * k);
  fl_font(button[1]->labelfont(), button[1]->labelsize());
  int bw[2] = {0, 0}, maxh = 25 * k;
  for (int i = 0; i < 2; ++i)
    if (button[i]) {
      int h = 0;
      fl_measure(button[i]->label(), bw[i], h);
      bw[i] += (i == 1 ? 20 : 0) * k + 30 * k;
      maxh = std::max(maxh, h + 10 * k);
    }
  const int iconsize = 50 * k;
  int maxw = std::max(mw + 10 * k + iconsize, bw[0] + bw[1] - 10 * k);
  mw = maxw - 10 * k - iconsize;
  const int w = maxw + 20 * k, h = maxh + 30 * k + mh;
  win.size(w, h);
  message->resize(20 * k + iconsize, 10 * k, mw, mh);
  icon->resize(10 * k, 10 * k, iconsize, iconsize);
  icon->labelsize(iconsize - 10 * k);
  for (int i = 0, x = w; i < 2; ++i)
    if (button[i]) {
      x -= bw[i];
      button[i]->resize(x, h - 10 * k - maxh, bw[i] - 10 * k, maxh);
    }
  win.size_range(w, h, w, h);
  win.set_modal();
  // Under the pointer, as FLTK puts its boxes.
  win.hotspot(button[0] ? button[0] : button[1]);
  button[1]->take_focus();
  // A menu's grab would keep the box from the keys and the pointer.
  Fl_Window* grab = Fl::grab();
  if (grab) Fl::grab(nullptr);
  win.show();
  // FLTK's own loop for its boxes: one shown while the program ends still waits for the user.
  while (win.shown()) Fl::wait();
  if (grab) Fl::grab(grab);
  return answer;
}
}  // namespace

int showmessagebox(const std::string& text, const std::string& caption, int flags) {
  int buttons = flags & 0x0F;
  if (!xdisplayopen()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == MB_YESNO ? IDYES : IDOK;
  }
  switch (buttons) {
    case MB_YESNO:
      return ask("?", FL_BEEP_QUESTION, text, caption, "No", "Yes") == 1 ? IDYES : IDNO;
    case MB_OKCANCEL:
      return ask("?", FL_BEEP_QUESTION, text, caption, "Cancel", "OK") == 1 ? IDOK : IDCANCEL;
    default: {
      bool alarm = (flags & 0xF0) == MB_ICONERROR || (flags & 0xF0) == MB_ICONWARNING;
      ask(alarm ? "!" : "i", alarm ? FL_BEEP_ERROR : FL_BEEP_MESSAGE, text, caption, nullptr, "OK");
      return IDOK;
    }
  }
}
