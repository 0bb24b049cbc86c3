#include "platform/x11/xproperty.h"

namespace {

// Stands for "any format" where no item is read.
constexpr int anyformat = 0;

// The one XGetWindowProperty of the program. Xlib hands format-32 items as
// longs and format-16 items as shorts: the bytes it returned are count items
// of that size, and only a matching format makes them the caller's items.
template <typename each>
bool readproperty(Display* d, Window w, Atom property, Atom type, int format, long maxbytes, each&& take) {
  Atom actual = None;
  int actualformat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, (maxbytes + 3) / 4, False, type, &actual, &actualformat, &count, &after,
                         &data) != Success)
    return false;
  bool ok = actual != None && (type == AnyPropertyType || actual == type) &&
            (actualformat == format || format == anyformat) && (count == 0 || data);
  if (ok) take(data, count, actual);
  if (data) XFree(data);
  return ok;
}

}  // namespace

bool x11readlongs(Display* d, Window w, Atom property, Atom type, std::vector<unsigned long>& items, long maxitems) {
  return readproperty(d, w, property, type, 32, maxitems * 4,
                      [&](const unsigned char* data, unsigned long count, Atom) {
                        const auto* longs = reinterpret_cast<const unsigned long*>(data);
                        items.assign(longs, longs + count);
                      });
}

bool x11readlong(Display* d, Window w, Atom property, Atom type, unsigned long& value) {
  std::vector<unsigned long> items;
  if (!x11readlongs(d, w, property, type, items, 1) || items.empty()) return false;
  value = items[0];
  return true;
}

bool x11readbytes(Display* d, Window w, Atom property, Atom type, std::string& bytes, long maxbytes, Atom* actualtype) {
  return readproperty(d, w, property, type, 8, maxbytes,
                      [&](const unsigned char* data, unsigned long count, Atom actual) {
                        bytes.assign(reinterpret_cast<const char*>(data), count);
                        if (actualtype) *actualtype = actual;
                      });
}

bool x11copyproperty(Display* d, Window from, Window to, Atom property) {
  for (int format : {32, 8, 16}) {
    bool copied = false;
    readproperty(d, from, property, AnyPropertyType, format, 1 << 22,
                 [&](const unsigned char* data, unsigned long count, Atom actual) {
                   XChangeProperty(d, to, property, actual, format, PropModeReplace, data, int(count));
                   copied = true;
                 });
    if (copied) return true;
  }
  return false;
}

bool x11hasproperty(Display* d, Window w, Atom property) {
  // A length of 0 reads no item: only whether the property is there.
  return readproperty(d, w, property, AnyPropertyType, anyformat, 0, [](const unsigned char*, unsigned long, Atom) {});
}
