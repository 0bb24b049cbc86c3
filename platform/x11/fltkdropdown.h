// Internal to platform/x11: the open list of a drop-down list box, as the
// system shows it: below the box (above it near the screen's bottom), as wide
// as the box, a given number of rows with a scroll bar for the rest.
#pragma once
#include <FL/Enumerations.H>

#include <string>
#include <vector>

class Fl_Widget;

// Runs the open list (timers keep running) and returns the item chosen with a
// click or Enter, or -1 when Escape or a click elsewhere closed it. Its scroll
// bar is scale times as wide as FLTK's.
int fltkdropdown(Fl_Widget* box, const std::vector<std::string>& items, int current, int rows, Fl_Font font,
                 int size, int scale = 1);
