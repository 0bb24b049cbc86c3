// The display the program's windows live on.
#pragma once
#include <string>

// Opens the X display named by DISPLAY once; false when there is none.
bool opendisplay();
// The display the program asks for, quoted ("\":1\""), or "(DISPLAY is not set)".
std::string displaydescription();
