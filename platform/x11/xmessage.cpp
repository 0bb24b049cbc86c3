/*
 * Builds a client message for the caller to send: unused words stay zero, extras are dropped.
 */
#include "platform/x11/xmessage.h"

XEvent clientmessage(Window about, Atom type, std::initializer_list<long> words) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  int i = 0;
  for (long w : words)
    if (i < 5) e.xclient.data.l[i++] = w;
  return e;
}
