// Internal to platform/: every read of a window property. Any client may set
// any property of any window, the root's included, with any type, format and
// length: items come back only when the property has the type and format the
// caller asked for, so no caller reads past what the server sent. Callers
// that ask about other clients' windows hold an error trap.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <vector>

// Format-32 items of the type (each in a long, whatever the size of long), at
// most maxitems; false when the property is missing, of another type or
// format, or the window is gone.
bool x11readlongs(Display* d, Window w, Atom property, Atom type, std::vector<unsigned long>& items,
                  long maxitems = 1024);
// The first format-32 item of the type.
bool x11readlong(Display* d, Window w, Atom property, Atom type, unsigned long& value);
// Format-8 bytes, at most maxbytes; type AnyPropertyType takes any type and
// gives the one found in actualtype.
bool x11readbytes(Display* d, Window w, Atom property, Atom type, std::string& bytes, long maxbytes = 4096,
                  Atom* actualtype = nullptr);
// The property as it is on `from` (any type and format, up to 4 MB) set on `to`; false when
// `from` has none.
bool x11copyproperty(Display* d, Window from, Window to, Atom property);
// Whether the window has the property at all, whatever its type and format.
bool x11hasproperty(Display* d, Window w, Atom property);
