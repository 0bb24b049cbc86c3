// For tests that run the program's own loop in the test process.
#pragma once
#include <X11/Xlib.h>

#include <functional>

// Runs the loop, in step with the server on d, until pred holds or ms have passed.
bool rununtil(Display* d, const std::function<bool()>& pred, int ms);
