#include "platform/display.h"

#include "platform/x11/xdisplay.h"

bool opendisplay() { return xdisplayopen(); }
