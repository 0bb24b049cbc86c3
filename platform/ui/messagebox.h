// Internal to platform/: the on-screen message box.
#pragma once
#include <string>

// Shows a modal box and returns the IDOK/IDCANCEL/IDYES/IDNO answer; without a display the
// text goes to standard error and the box answers as if its first button was pressed.
int showmessagebox(const std::string& text, const std::string& caption, int flags);
