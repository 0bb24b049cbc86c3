#include "platform/ui/screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/ui/scale.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xdisplay.h"
#include "platform/x11/xproperty.h"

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
    unsigned long desktop = 0;
    x11readlong(d, root, xatom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, desktop);
    std::vector<unsigned long> items;
    if (!x11readlongs(d, root, xatom("_NET_WORKAREA"), XA_CARDINAL, items, 1024) || items.size() < 4) return whole;
    // Four cardinals a desktop; the first desktop's where the current one has none.
    std::size_t at = desktop < items.size() / 4 ? std::size_t(desktop) * 4 : 0;
    // A cardinal is 32 bits: coordinates beyond 2^31 are negative ones; an edge past the
    // int range is held to it.
    auto v = [&](std::size_t i) { return std::int64_t(std::int32_t(std::uint32_t(items[at + i]))); };
    auto edge = [](std::int64_t e) { return int(std::clamp<std::int64_t>(e, INT32_MIN, INT32_MAX)); };
    trect r{edge(v(0)), edge(v(1)), edge(v(0) + v(2)), edge(v(1) + v(3))};
    if (r.empty()) return whole;
    return r;
  }

  double resourcedpi() override {
    Display* d = xdisplay();
    const char* db = d ? XResourceManagerString(d) : nullptr;
    return db ? xftdpi(db) : 0;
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
