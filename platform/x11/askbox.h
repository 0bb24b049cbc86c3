// Internal to platform/x11: FLTK's message box (as fl_message, fl_alert, fl_choice and
// fl_input show it) at the screen's scale: the toolkit's own box cannot be enlarged.
#pragma once
#include <string>

struct taskbox {
  const char* mark = "i";  // the icon's letter: "i", "!" or "?"
  int beep = 0;            // FL_BEEP_MESSAGE and its kin
  std::string text;
  std::string caption;
  const char* right = nullptr;  // Escape; none in a box of one button
  const char* left = "OK";      // the default, Enter
  std::string* input = nullptr;  // a line the user edits under the text
};

// Shows the box modally in FLTK's loop; 1 for the left button, 0 for the right one or a close.
int runaskbox(const taskbox& box);
