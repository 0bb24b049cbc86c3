// The display the program's windows live on.
#pragma once
#include <functional>
#include <string>

// Opens the X display named by DISPLAY once; false when there is none.
bool opendisplay();
// The display the program asks for, quoted ("\":1\""), or "(DISPLAY is not set)".
std::string displaydescription();
// Runs when the connection to the display is lost, just before the program ends
// with code 1 (no destructor runs then): it may write files but must not use the
// display. An empty one removes it.
void setdisplaylosthandler(std::function<void()> handler);
