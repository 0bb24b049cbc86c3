#include "platform/ui/screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/x11/xdisplay.h"

namespace {

// Without a display the program draws as on a usual true-colour screen.
constexpr int headlessbitsperpixel = 32;

class tx11screen : public tscreeninfo {
 public:
  int bitsperpixel() override {
    Display* d = xdisplay();
    if (!d) return headlessbitsperpixel;
    int screen = DefaultScreen(d);
    int depth = DefaultDepth(d, screen);
    int count = 0;
    int bpp = depth;
    if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
      for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bpp = formats[i].bits_per_pixel;
      XFree(formats);
    }
    return bpp;
  }

  trect workarea() override {
    Display* d = xdisplay();
    if (!d) return {};
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    trect whole{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
    long desktop = 0;
    {
      std::unique_ptr<long[]> v;
      unsigned long n = 0;
      if (readcardinals(d, root, "_NET_CURRENT_DESKTOP", v, n) && n >= 1) desktop = v[0];
    }
    std::unique_ptr<long[]> v;
    unsigned long n = 0;
    if (!readcardinals(d, root, "_NET_WORKAREA", v, n) || n < 4) return whole;
    unsigned long at = (desktop >= 0 && (unsigned long)(desktop + 1) * 4 <= n) ? desktop * 4 : 0;
    trect r{int(v[at]), int(v[at + 1]), int(v[at] + v[at + 2]), int(v[at + 1] + v[at + 3])};
    if (r.empty()) return whole;
    return r;
  }

 private:
  static bool readcardinals(Display* d, Window w, const char* name, std::unique_ptr<long[]>& out,
                            unsigned long& count) {
    Atom prop = XInternAtom(d, name, True);
    if (prop == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, prop, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
      return false;
    bool ok = data && type == XA_CARDINAL && format == 32 && count > 0;
    if (ok) {
      // Format-32 items arrive as longs whatever the size of long.
      out.reset(new long[count]);
      for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
    }
    if (data) XFree(data);
    return ok;
  }
};

tscreeninfo*& current() {
  static tscreeninfo* screen = nullptr;
  return screen;
}

}  // namespace

tscreeninfo& screeninfo() {
  if (current()) return *current();
  static tx11screen x11;
  return x11;
}

tscreeninfo* setscreeninfo(tscreeninfo* screen) { return std::exchange(current(), screen); }
