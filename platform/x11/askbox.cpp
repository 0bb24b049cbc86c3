#include "platform/x11/askbox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/graphics/font.h"
#include "platform/ui/scale.h"
#include "platform/x11/fltkfonts.h"

// Laid out as FLTK lays out its own box (so that at scale 1 it is that box), each size
// k times larger and the texts measured at their larger size.
int runaskbox(const taskbox& box) {
  fl_beep(box.beep);
  const int k = displayscale();
  Fl::pushed(nullptr);
  Fl_Group* current = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Window win(410 * k, 103 * k);
  if (!box.caption.empty()) win.copy_label(box.caption.c_str());
  auto* message = new Fl_Box(60 * k, 25 * k, 340 * k, 20 * k);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  message->copy_label(box.text.c_str());
  // The program's own text font, which has the Japanese glyphs FLTK's default face lacks.
  static const tfont textfont;
  message->labelfont(fltkfont(textfont));
  message->labelsize(fltkfontsize(textfont) * k);
  Fl_Input* input = nullptr;
  if (box.input) {
    input = new Fl_Input(60 * k, 37 * k, 340 * k, 23 * k);
    input->labelsize(FL_NORMAL_SIZE * k);
    input->textsize(FL_NORMAL_SIZE * k);
    input->value(box.input->c_str());
  }
  auto* icon = new Fl_Box(10 * k, 10 * k, 50 * k, 50 * k, box.mark);
  icon->box(FL_THIN_UP_BOX);
  icon->labelfont(FL_TIMES_BOLD);
  icon->color(FL_WHITE);
  icon->labelcolor(FL_BLUE);
  Fl_Button* button[2] = {box.right ? new Fl_Button(0, 0, 1, 1, box.right) : nullptr,
                          new Fl_Return_Button(0, 0, 1, 1, box.left)};
  win.end();
  int answer = 0;
  win.user_data(&answer);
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
  const int iconsize = 50 * k, textheight = mh + (input ? 25 * k : 0);
  int maxw = std::max(mw + 10 * k + iconsize, bw[0] + bw[1] - 10 * k);
  mw = maxw - 10 * k - iconsize;
  const int w = maxw + 20 * k, h = maxh + 30 * k + textheight;
  win.size(w, h);
  message->resize(20 * k + iconsize, 10 * k, mw, mh);
  icon->resize(10 * k, 10 * k, iconsize, iconsize);
  icon->labelsize(iconsize - 10 * k);
  if (input) input->resize(20 * k + iconsize, 10 * k + mh, mw, 25 * k);
  for (int i = 0, x = w; i < 2; ++i)
    if (button[i]) {
      x -= bw[i];
      button[i]->resize(x, h - 10 * k - maxh, bw[i] - 10 * k, maxh);
    }
  win.size_range(w, h, w, h);
  win.set_modal();
  // Under the pointer, as FLTK puts its boxes.
  win.hotspot(button[0] ? button[0] : button[1]);
  if (input)
    input->take_focus();
  else
    button[1]->take_focus();
  // A menu's grab would keep the box from the keys and the pointer.
  Fl_Window* grab = Fl::grab();
  if (grab) Fl::grab(nullptr);
  win.show();
  // FLTK's own loop for its boxes: one shown while the program ends still waits for the user.
  while (win.shown()) Fl::wait();
  if (grab) Fl::grab(grab);
  if (input && answer == 1) *box.input = input->value();
  return answer;
}
