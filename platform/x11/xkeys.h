// Internal to platform/x11: X keys and modifier states as the forms take them.
#pragma once
#include <X11/Xlib.h>

#include "platform/types.h"

// The virtual-key code of a key symbol (FLTK's key numbers are X key symbols); 0 for none.
int vkfromkeysym(KeySym ks);
tshiftstate shiftfromstate(unsigned state);
