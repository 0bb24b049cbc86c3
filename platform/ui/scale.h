// The whole-number scale of the program's pictures on a screen of many dots per
// inch: every size of the strip, its fonts, menus and dialogs is this many
// times its size at 96 dpi. Decided once at start; 1 unless set.
#pragma once
#include <string>

int displayscale();
void setdisplayscale(int scale);

constexpr int maxdisplayscale = 4;

// The scale by its sources in order: the main window's "scale" setting when it is
// 1 to 4, else QUELLIX_SCALE when it is 1 to 4, else Xft.dpi / 96 rounded (held to
// 1 to 4), else 1.
int choosescale(int setting, const char* environment, double resourcedpi);

// "Xft.dpi" of a resource database text (the root window's RESOURCE_MANAGER); 0 without one.
double xftdpi(const std::string& database);
