/*
 * Sends the window one client message and flushes it out of Xlib's buffer, without waiting for an
 * answer.
 */
#include "support/x11/askclose.h"

#include "platform/x11/xmessage.h"

void askclose(Display* d, Window w) {
  XEvent e = clientmessage(w, XInternAtom(d, "WM_PROTOCOLS", False),
                           {long(XInternAtom(d, "WM_DELETE_WINDOW", False)), CurrentTime});
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}
