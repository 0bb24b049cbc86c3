#include "platform/x11/dialogkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "platform/ui/eventloop.h"
#include "platform/x11/fltkfonts.h"

Fl_Font dialogfont() { return fltkfamily("IPAPGothic"); }

void usedialogfont(Fl_Group* g) {
  g->labelfont(dialogfont());
  g->labelsize(dialogfontsize);
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    w->labelfont(dialogfont());
    w->labelsize(dialogfontsize);
    if (auto* in = dynamic_cast<Fl_Input_*>(w)) {
      in->textfont(dialogfont());
      in->textsize(dialogfontsize);
    } else if (auto* b = dynamic_cast<Fl_Browser_*>(w)) {
      b->textfont(dialogfont());
      b->textsize(dialogfontsize);
    } else if (auto* m = dynamic_cast<Fl_Menu_*>(w)) {
      m->textfont(dialogfont());
      m->textsize(dialogfontsize);
    }
    if (auto* sub = w->as_group()) usedialogfont(sub);
  }
}

void makeroomforlabels(Fl_Group* g) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (auto* sub = w->as_group(); sub && !sub->as_window()) makeroomforlabels(sub);
    if (!w->label() || !*w->label() || w->align() != FL_ALIGN_LEFT) continue;
    fl_font(w->labelfont(), w->labelsize());
    int lw = 0, lh = 0;
    fl_measure(w->label(), lw, lh, 0);
    int left = (g->as_window() ? 0 : g->x()) + 6 + lw + 2;  // children of a window sit in its coordinates
    if (w->x() >= left) continue;
    int right = w->x() + w->w();
    w->resize(left, w->y(), right - left, w->h());
  }
}

void runmodal(Fl_Window* win) {
  win->position((Fl::w() - win->w()) / 2, (Fl::h() - win->h()) / 2);
  win->set_modal();
  // A dialog keeps its size: the window manager offers no resizing.
  win->size_range(win->w(), win->h(), win->w(), win->h());
  win->show();
  waitwhileshown(win);
}

void waitwhileshown(Fl_Window* win, const std::function<void()>& eachturn) {
  while (win->shown()) {
    Fl::wait(0.5);
    if (eachturn) eachturn();
    // Work posted to the loop (family messages handled later, repaints) runs here too.
    eventloop().processmessages();
    if (eventloop().terminated()) win->hide();
  }
}
