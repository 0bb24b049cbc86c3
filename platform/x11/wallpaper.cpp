#include "platform/ui/wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/x11/errortrap.h"
#include "platform/x11/x11windows.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xproperty.h"
#include "platform/x11/xdisplay.h"

namespace {

// How one pixel value of an image splits into red, green and blue.
struct tchannels {
  unsigned long mask[3];  // red, green, blue
  int shift[3];
  int bits[3];
};

tchannels channelsof(const Visual* v) {
  tchannels c{{v->red_mask, v->green_mask, v->blue_mask}, {0, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    unsigned long m = c.mask[i];
    if (!m) continue;
    while (!(m & 1)) m >>= 1, ++c.shift[i];
    while (m & 1) m >>= 1, ++c.bits[i];
  }
  return c;
}

std::uint8_t channel(unsigned long pixel, const tchannels& c, int i) {
  if (!c.bits[i]) return 0;
  unsigned long v = (pixel & c.mask[i]) >> c.shift[i];
  unsigned long top = (1ul << c.bits[i]) - 1;
  return std::uint8_t(v * 255 / top);
}

// Copies an image into the view at (x, y).
void copyimage(XImage* img, const tchannels& c, const tpixelview& out, int x, int y) {
  const int bytes = out.bitcount / 8;
  const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && c.mask[0] == 0xFF0000 &&
                      c.mask[1] == 0xFF00 && c.mask[2] == 0xFF;
  for (int row = 0; row < img->height; ++row) {
    std::uint8_t* p = out.row(y + row) + std::ptrdiff_t(x) * bytes;
    if (direct) {
      const auto* s = reinterpret_cast<const std::uint8_t*>(img->data) + std::ptrdiff_t(row) * img->bytes_per_line;
      for (int col = 0; col < img->width; ++col, p += bytes, s += 4) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        if (bytes == 4) p[3] = 0;
      }
      continue;
    }
    for (int col = 0; col < img->width; ++col, p += bytes) {
      unsigned long px = XGetPixel(img, col, row);
      p[0] = channel(px, c, 2);
      p[1] = channel(px, c, 1);
      p[2] = channel(px, c, 0);
      if (bytes == 4) p[3] = 0;
    }
  }
}

// Reads the part of a drawable whose top-left corner lies at (ox, oy) on the
// screen that meets the wanted rectangle. False when the drawable is gone or
// unreadable (another client freed it meanwhile).
bool paintdrawable(Display* d, Drawable drawable, int ox, int oy, const tchannels& c, int left, int top,
                   const tpixelview& out) {
  txerrortrap trap(d);
  Window rootret;
  int gx, gy;
  unsigned w = 0, h = 0, border, depth;
  if (!XGetGeometry(d, drawable, &rootret, &gx, &gy, &w, &h, &border, &depth) || trap.failed()) return false;
  trect want{left, top, left + out.width, top + out.height};
  trect r = intersectrect(want, {ox, oy, ox + int(w), oy + int(h)});
  if (r.empty()) return true;
  XImage* img = XGetImage(d, drawable, r.left - ox, r.top - oy, unsigned(r.width()), unsigned(r.height()), AllPlanes,
                          ZPixmap);
  bool failed = trap.failed();
  if (!img) return false;
  if (!failed) copyimage(img, c, out, r.left - left, r.top - top);
  XDestroyImage(img);
  return !failed;
}

Pixmap rootpixmap(Display* d) {
  Window root = DefaultRootWindow(d);
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    unsigned long p = None;
    if (x11readlong(d, root, xatom(name), XA_PIXMAP, p) && p != None) return Pixmap(p);
  }
  return None;
}

bool isdesktoptype(Display* d, Window w) {
  std::vector<unsigned long> types;
  x11readlongs(d, w, xatom("_NET_WM_WINDOW_TYPE"), XA_ATOM, types, 16);
  return std::find(types.begin(), types.end(), xatom("_NET_WM_WINDOW_TYPE_DESKTOP")) != types.end();
}

class tx11wallpaper : public twallpaper {
 public:
  void paint(int left, int top, const tpixelview& out) override {
    if (!out.valid()) return;
    fillpixels(out, {0, 0, out.width, out.height}, cldesktop);
    Display* d = xdisplay();
    if (!d) return;
    if (paintdesktopwindow(d, left, top, out)) return;
    tchannels c = channelsof(DefaultVisual(d, DefaultScreen(d)));
    // The pixmap can be freed between reading its id and its pixels when a
    // new wallpaper is set; the property then names the new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Pixmap p = rootpixmap(d);
      if (p == None) return;
      if (paintdrawable(d, p, 0, 0, c, left, top, out)) return;
      fillpixels(out, {0, 0, out.width, out.height}, cldesktop);
    }
  }

 private:
  // A desktop program (file manager, desktop shell) that draws the wallpaper
  // in a window of its own: that window's whole picture, through the Composite
  // extension, which keeps it even where other windows cover it.
  bool paintdesktopwindow(Display* d, int left, int top, const tpixelview& out) {
    if (!hascomposite(d)) return false;
    txerrortrap trap(d);
    Window desktop = finddesktopwindow(d);
    if (desktop == None || trap.failed()) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, desktop, &a)) return false;
    int sx = 0, sy = 0;
    Window child;
    if (!XTranslateCoordinates(d, desktop, DefaultRootWindow(d), 0, 0, &sx, &sy, &child) || trap.failed())
      return false;
    Pixmap picture = namepicture(d, desktop);
    if (picture == None) return false;
    bool ok = paintdrawable(d, picture, sx - a.border_width, sy - a.border_width, channelsof(a.visual), left, top, out);
    XFreePixmap(d, picture);
    return ok;
  }

  static bool viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  }

  // The shown window of the desktop type; None when there is none. A window
  // manager keeps such windows in the lowest layer, so its stacking list is
  // read from the bottom up to the first window of another type, a few
  // requests however many windows there are; without one, every top-level
  // window is asked.
  static Window finddesktopwindow(Display* d) {
    std::vector<unsigned long> stacking;
    if (x11readlongs(d, DefaultRootWindow(d), xatom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, stacking, 4096) &&
        !stacking.empty()) {
      for (unsigned long w : stacking) {
        if (!isdesktoptype(d, Window(w))) break;
        if (viewable(d, Window(w))) return Window(w);
      }
      return None;
    }
    for (std::uint64_t w : x11toplevelwindows(d))
      if (viewable(d, Window(w)) && isdesktoptype(d, Window(w))) return Window(w);
    return None;
  }

  // The window's picture; the first time the window is redirected, which
  // changes nothing on screen and only gives it a picture of its own (the
  // server ends the redirection when we disconnect). Window ids are reused,
  // so whether a window is redirected is asked of the server, not remembered.
  static Pixmap namepicture(Display* d, Window w) {
    {
      txerrortrap trap(d);
      Pixmap p = XCompositeNameWindowPixmap(d, w);
      if (!trap.failed()) return p;
    }
    txerrortrap trap(d);
    XCompositeRedirectWindow(d, w, CompositeRedirectAutomatic);
    Pixmap p = XCompositeNameWindowPixmap(d, w);
    return trap.failed() ? None : p;
  }

  static bool hascomposite(Display* d) {
    static const bool has = [d] {
      int event = 0, error = 0, major = 0, minor = 2;
      if (!XCompositeQueryExtension(d, &event, &error)) return false;
      // Naming a window's picture came with version 0.2.
      return XCompositeQueryVersion(d, &major, &minor) && (major > 0 || minor >= 2);
    }();
    return has;
  }
};

twallpaper*& current() {
  static twallpaper* w = nullptr;
  return w;
}

}  // namespace

twallpaper& wallpaper() {
  if (current()) return *current();
  static tx11wallpaper x11;
  return x11;
}

twallpaper* setwallpaper(twallpaper* w) { return std::exchange(current(), w); }
