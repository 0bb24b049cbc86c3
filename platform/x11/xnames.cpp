/*
 * Writes a window's names in two forms, as plain UTF-8 properties and as the older text
 * properties. The older form is converted by Xlib and then compared with what the window already
 * holds, so that an unchanged one causes no new property event.
 */
#include "platform/x11/xnames.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/x11/xatoms.h"
#include "platform/x11/xproperty.h"

void x11settextproperty(Display* d, Window w, Atom property, const std::string& utf8) {
  XTextProperty text{};
  char* list[1] = {const_cast<char*>(utf8.c_str())};
  // A positive answer counts characters the style could not encode.
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &text) != Success) {
    if (text.value) XFree(text.value);
    text = {};
    if (Xutf8TextListToTextProperty(d, list, 1, XUTF8StringStyle, &text) != Success) {
      if (text.value) XFree(text.value);
      return;
    }
  }
  std::string now;
  Atom type = None;
  // Equal bytes under another type are still rewritten, since the type tells readers the encoding.
  // The read stops at 65536 bytes, so a longer text never matches and is written each time.
  bool same = x11readbytes(d, w, property, AnyPropertyType, now, 1 << 16, &type) && type == text.encoding &&
              text.format == 8 && now == std::string(reinterpret_cast<char*>(text.value), text.nitems);
  if (!same) XSetTextProperty(d, w, &text, property);
  if (text.value) XFree(text.value);
}

void x11setwindowname(Display* d, Window w, const std::string& utf8, bool iconname) {
  auto set = [&](const char* netname, Atom old) {
    XChangeProperty(d, w, xatom(netname), xatom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    x11settextproperty(d, w, old, utf8);
  };
  set("_NET_WM_NAME", XA_WM_NAME);
  if (iconname) set("_NET_WM_ICON_NAME", XA_WM_ICON_NAME);
}
