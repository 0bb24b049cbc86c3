// Internal to platform/x11: what the common dialogs share.
#pragma once
#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>

#include <functional>

class Fl_Window;
class Fl_Group;

// The forms' dialog font ("ＭＳ Ｐゴシック", served by IPAPGothic), registered with FLTK once.
Fl_Font dialogfont();
constexpr int dialogfontsize = 12;
// Gives every widget below g the dialog font.
void usedialogfont(Fl_Group* g);
// Makes a built dialog k times larger, in proportion: every widget's place and size,
// its label, text and icon sizes (drawn at that size, so text stays crisp), its
// scroll bars and pictures, and the details of the dialogs' own widgets. At 1
// nothing changes.
void scaledialog(Fl_Window* win, int k);
// A widget of the dialogs' own draws its marks, frames and inner spaces this many
// times larger; scaledialog sets it.
class tscaledwidget {
 public:
  virtual ~tscaledwidget() = default;
  int scale() const { return scale_; }
  void setscale(int k) { scale_ = k; }

 private:
  int scale_ = 1;
};
// Moves widgets whose label stands on their left far enough right for the
// label to show in full, keeping their right edge; the gaps are k times larger.
void makeroomforlabels(Fl_Group* g, int k = 1);
// A caption whose "&" letter is drawn underlined, as the buttons' are.
class tcaption : public Fl_Box {
 public:
  tcaption(int x, int y, int w, int h, const char* label) : Fl_Box(x, y, w, h, label) {
    set_flag(SHORTCUT_LABEL);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  }
};
// Centres the window on the screen, fixes its size, shows it modally and runs the loop until
// it hides: timers, window messages and posted work keep running. A loop
// told to end closes the dialog (the caller reads that as a cancel).
void runmodal(Fl_Window* win);
// The loop part of runmodal, for a window already shown; eachturn runs after every turn.
void waitwhileshown(Fl_Window* win, const std::function<void()>& eachturn = {});
