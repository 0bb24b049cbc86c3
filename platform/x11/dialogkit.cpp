#include "platform/x11/dialogkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <map>
#include <memory>
#include <utility>
#include <vector>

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

namespace {
struct tplace {
  Fl_Widget* widget;
  int x, y, w, h;
};

// Pre-order, so that a group's own resizing of its children is overwritten by
// their places afterwards. A list places its scroll bars itself.
void collect(Fl_Group* g, int k, std::vector<tplace>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    out.push_back({w, w->x() * k, w->y() * k, w->w() * k, w->h() * k});
    if (auto* sub = w->as_group(); sub && !dynamic_cast<Fl_Browser_*>(w)) collect(sub, k, out);
  }
}

// The toolkit's own pictures (the new-folder button's) are static; their
// enlarged copies live as long as the program, one per picture and scale.
Fl_Image* enlarged(Fl_Image* im, int k) {
  static std::map<std::pair<Fl_Image*, int>, std::unique_ptr<Fl_Image>> copies;
  auto& copy = copies[{im, k}];
  if (!copy) copy.reset(im->copy(im->w() * k, im->h() * k));
  return copy.get();
}

void scalesizes(Fl_Widget* w, int k) {
  w->labelsize(w->labelsize() * k);
  if (w->image()) w->image(enlarged(w->image(), k));
  if (w->deimage()) w->deimage(enlarged(w->deimage(), k));
  if (auto* in = dynamic_cast<Fl_Input_*>(w)) {
    in->textsize(in->textsize() * k);
  } else if (auto* fb = dynamic_cast<Fl_File_Browser*>(w)) {
    // Its text size sets its icons' size too: 1.5 times the text.
    fb->textsize(fb->textsize() * k);
  } else if (auto* b = dynamic_cast<Fl_Browser_*>(w)) {
    b->textsize(b->textsize() * k);
  }
  if (auto* b = dynamic_cast<Fl_Browser_*>(w))
    b->scrollbar_size((b->scrollbar_size() ? b->scrollbar_size() : Fl::scrollbar_size()) * k);
  if (auto* m = dynamic_cast<Fl_Menu_*>(w)) {
    m->textsize(m->textsize() * k);
    // Items without a size of their own take the menu's text size.
    auto* items = const_cast<Fl_Menu_Item*>(m->menu());
    for (int i = 0; items && i < m->size(); ++i)
      if (items[i].labelsize()) items[i].labelsize(items[i].labelsize() * k);
  }
  if (auto* own = dynamic_cast<tscaledwidget*>(w)) own->setscale(k);
}

void forgetsizes(Fl_Group* g) {
  g->init_sizes();
  for (int i = 0; i < g->children(); ++i)
    if (auto* sub = g->child(i)->as_group()) forgetsizes(sub);
}
}  // namespace

void scaledialog(Fl_Window* win, int k) {
  if (k <= 1) return;
  std::vector<tplace> places;
  collect(win, k, places);
  scalesizes(win, k);
  win->size(win->w() * k, win->h() * k);
  for (const tplace& p : places) {
    scalesizes(p.widget, k);
    p.widget->resize(p.x, p.y, p.w, p.h);
  }
  // The groups' remembered layouts are those of the larger sizes now.
  forgetsizes(win);
}

void makeroomforlabels(Fl_Group* g, int k) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (auto* sub = w->as_group(); sub && !sub->as_window()) makeroomforlabels(sub, k);
    if (!w->label() || !*w->label() || w->align() != FL_ALIGN_LEFT) continue;
    fl_font(w->labelfont(), w->labelsize());
    int lw = 0, lh = 0;
    fl_measure(w->label(), lw, lh, 0);
    int left = (g->as_window() ? 0 : g->x()) + (6 + 2) * k + lw;  // children of a window sit in its coordinates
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
