#include "platform/x11/dialogkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>

#include "platform/ui/eventloop.h"

Fl_Font dialogfont() {
  // A slot well above the ones FLTK fills itself.
  constexpr Fl_Font slot = Fl_Font(FL_FREE_FONT + 40);
  static bool registered = false;
  if (!registered) {
    Fl::set_font(slot, " IPAPGothic");
    registered = true;
  }
  return slot;
}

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

void runmodal(Fl_Window* win) {
  win->position((Fl::w() - win->w()) / 2, (Fl::h() - win->h()) / 2);
  win->set_modal();
  win->show();
  waitwhileshown(win);
}

void waitwhileshown(Fl_Window* win) {
  while (win->shown()) {
    Fl::wait(0.5);
    // Work posted to the loop (family messages handled later, repaints) runs here too.
    eventloop().processmessages();
    if (eventloop().terminated()) win->hide();
  }
}
