// Internal to platform/x11: small pictures FLTK 1.3 draws at fixed sizes (a
// check box and its mark), drawn at the screen's scale as their picture at
// scale 1 with every pixel a block.
#pragma once
#include <FL/Enumerations.H>

#include <functional>

// What draw paints at 0, 0 within w x h, shown at x, y k times larger.
void drawenlarged(int x, int y, int w, int h, int k, const std::function<void()>& draw);
// A check box as FLTK draws it, side pixels square at x, y, with its mark in
// the given colour when checked.
void drawcheckbox(int x, int y, int side, bool checked, Fl_Color mark);
