// Internal to platform/: interned atoms, looked up once each.
#pragma once
#include <X11/Xlib.h>

Atom xatom(const char* name);
