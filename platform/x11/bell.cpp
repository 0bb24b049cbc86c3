/*
 * Rings the X server's bell, flushing so the request isn't left buffered.
 */
#include "platform/x11/bell.h"

#include "platform/x11/xdisplay.h"

bool displaybell() {
  Display* d = xdisplay();
  if (!d) return false;
  XBell(d, 0);
  XFlush(d);
  return true;
}
