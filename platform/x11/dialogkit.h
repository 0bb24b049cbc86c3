// Internal to platform/x11: what the common dialogs share.
#pragma once
#include <FL/Enumerations.H>

class Fl_Window;
class Fl_Group;

// The forms' dialog font ("ＭＳ Ｐゴシック", served by IPAPGothic), registered with FLTK once.
Fl_Font dialogfont();
constexpr int dialogfontsize = 12;
// Gives every widget below g the dialog font.
void usedialogfont(Fl_Group* g);
// Centres the window on the screen, shows it modally and runs the loop until
// it hides: timers, window messages and posted work keep running. A loop
// told to end closes the dialog (the caller reads that as a cancel).
void runmodal(Fl_Window* win);
// The loop part of runmodal, for a window already shown.
void waitwhileshown(Fl_Window* win);
