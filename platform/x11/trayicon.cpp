// The freedesktop system-tray icon: a small window of our own that the
// notification area embeds (XEmbed). It docks again whenever a notification
// area announces itself (MANAGER on the root window), comes back to life when
// the one it lived in goes, and shows its tip in a tooltip window of our own.
#include "platform/ui/trayicon.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/ui/desktop.h"
#include "platform/ui/scale.h"
#include "platform/ui/tiptext.h"
#include "platform/x11/errortrap.h"
#include "platform/x11/fltkloop.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xdisplay.h"
#include "platform/x11/xmessage.h"
#include "platform/x11/xproperty.h"

namespace {

constexpr long SYSTEM_TRAY_REQUEST_DOCK = 0;
constexpr int iconsize = 22;
constexpr double tipdelay = 0.5;  // seconds the pointer rests before the tip shows
constexpr tcolor tipcolor = rgb(255, 255, 225);
constexpr double retryinterval = 1.0;
constexpr int maxretries = 5;

Atom trayselection(Display* d) {
  std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
  return XInternAtom(d, name.c_str(), False);
}

unsigned long pixelof(Visual* v, unsigned r, unsigned g, unsigned b) {
  auto place = [](unsigned value, unsigned long mask) {
    if (!mask) return 0ul;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while ((mask >> (shift + bits)) & 1) ++bits;
    return ((unsigned long)(value >> (8 - std::min(bits, 8))) << shift) & mask;
  };
  return place(r, v->red_mask) | place(g, v->green_mask) | place(b, v->blue_mask);
}

class txtrayicon : public ttrayicon {
 public:
  explicit txtrayicon(ttrayiconowner* owner) : owner_(owner), d_(xdisplay()) {
    if (!d_) return;
    live().push_back(this);
    static bool installed = false;
    if (!installed) Fl::add_system_handler(systemhandler, nullptr);
    installed = true;
    subscription_ = desktop().subscribe([this](int changes) {
      if ((changes & dctray) && added_) {
        retries_ = 0;
        dock();
      }
    });
  }

  ~txtrayicon() override {
    if (!d_) return;
    desktop().unsubscribe(subscription_);
    std::erase(live(), this);
    removelooptimeout(showtip, this);
    removelooptimeout(retrydock, this);
    destroywindows();
  }

  void seticon(const ticonimage& icon) override {
    icon_ = icon;
    paint();
  }

  void settip(const std::string& tip) override {
    if (tip == tip_) return;
    tip_ = tip;
    if (tipwindow_) showtipnow();
  }

  bool add() override {
    added_ = true;
    retries_ = 0;
    if (!d_) return false;
    if (!window_) makewindow();
    return dock();
  }

  void remove() override {
    added_ = false;
    if (!d_) return;
    removelooptimeout(showtip, this);
    removelooptimeout(retrydock, this);
    // A window that goes is what every notification area understands as the icon leaving.
    destroywindows();
  }

  bool added() const override { return added_; }
  bool docked() const override { return docked_; }

 private:
  // One handler for every icon: FLTK tells handlers apart by function alone.
  static std::vector<txtrayicon*>& live() {
    static std::vector<txtrayicon*> icons;
    return icons;
  }
  static int systemhandler(void* event, void*) {
    auto icons = live();
    for (txtrayicon* icon : icons)
      if (icon->handle(*static_cast<XEvent*>(event))) return 1;
    return 0;
  }

  // The visual the notification area asks its icons to use, when it is a 32-bit one with alpha.
  Visual* trayvisual(Window tray) {
    unsigned long id = 0;
    txerrortrap trap(d_);
    if (!x11readlong(d_, tray, xatom("_NET_SYSTEM_TRAY_VISUAL"), XA_VISUALID, id) || !id) return nullptr;
    XVisualInfo want{};
    want.visualid = VisualID(id);
    int count = 0;
    Visual* found = nullptr;
    if (XVisualInfo* info = XGetVisualInfo(d_, VisualIDMask, &want, &count)) {
      if (count > 0 && info[0].depth == 32 && info[0].c_class == TrueColor) found = info[0].visual;
      XFree(info);
    }
    return found;
  }

  // On the screen's own visual the icon shows its parent's background through ParentRelative;
  // in a notification area with an alpha visual it takes that visual and a clear background.
  void makewindow(Visual* argb = nullptr) {
    Window root = DefaultRootWindow(d_);
    XSetWindowAttributes a{};
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | EnterWindowMask | LeaveWindowMask |
                   PointerMotionMask;
    if (argb) {
      colormap_ = XCreateColormap(d_, root, argb, AllocNone);
      a.colormap = colormap_;
      a.background_pixel = 0;
      a.border_pixel = 0;
      window_ = XCreateWindow(d_, root, 0, 0, iconsize, iconsize, 0, 32, InputOutput, argb,
                              CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &a);
    } else {
      a.background_pixmap = ParentRelative;
      window_ = XCreateWindow(d_, root, 0, 0, iconsize, iconsize, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixmap | CWEventMask, &a);
    }
    visual_ = argb ? argb : DefaultVisual(d_, DefaultScreen(d_));
    depth_ = argb ? 32 : DefaultDepth(d_, DefaultScreen(d_));
    width_ = height_ = iconsize;
    long info[2] = {0, 1};  // XEmbed version 0, XEMBED_MAPPED: the notification area maps us
    XChangeProperty(d_, window_, xatom("_XEMBED_INFO"), xatom("_XEMBED_INFO"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XClassHint ch{const_cast<char*>("quellix"), const_cast<char*>("Quellix")};
    XSetClassHint(d_, window_, &ch);
    // The size we would like; some notification areas give a width of 1 to an icon without it.
    XSizeHints* h = XAllocSizeHints();
    h->flags = PMinSize | PBaseSize;
    h->min_width = h->base_width = iconsize;
    h->min_height = h->base_height = iconsize;
    XSetWMNormalHints(d_, window_, h);
    XFree(h);
    const char name[] = "Quellix";
    XChangeProperty(d_, window_, xatom("_NET_WM_NAME"), xatom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), int(sizeof name - 1));
    docked_ = false;
  }

  bool dock() {
    Window tray = XGetSelectionOwner(d_, trayselection(d_));
    if (tray == None || !window_) {
      docked_ = false;
      return false;
    }
    // A window of another depth cannot live in the notification area's: made anew to match.
    Visual* argb = trayvisual(tray);
    if ((argb && visual_ != argb) || (!argb && depth_ == 32)) {
      destroywindows();
      makewindow(argb);
    }
    // Unmapped first, or the notification area gives the icon a width of 1.
    XUnmapWindow(d_, window_);
    XEvent ev = clientmessage(tray, xatom("_NET_SYSTEM_TRAY_OPCODE"),
                              {CurrentTime, SYSTEM_TRAY_REQUEST_DOCK, long(window_)});
    txerrortrap trap(d_);
    XSendEvent(d_, tray, False, NoEventMask, &ev);
    // A notification area that has only just taken its selection may miss the request: ask again.
    if (retries_ < maxretries) addlooptimeout(retryinterval, retrydock, this);
    return !trap.failed();
  }

  static void retrydock(void* self) {
    auto* icon = static_cast<txtrayicon*>(self);
    if (!icon->added_ || icon->docked_) return;
    ++icon->retries_;
    icon->dock();
  }

  void destroywindows() {
    hidetip();
    if (window_) {
      txerrortrap trap(d_);
      XDestroyWindow(d_, window_);
    }
    window_ = None;
    docked_ = false;
    if (colormap_) XFreeColormap(d_, colormap_);
    colormap_ = None;
    XFlush(d_);
  }

  bool handle(XEvent& e) {
    if (tipwindow_ && e.xany.window == tipwindow_) {
      if (e.type == Expose && e.xexpose.count == 0) painttip();
      return true;
    }
    if (!window_ || e.xany.window != window_) return false;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) paint();
        break;
      case ConfigureNotify:
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        paint();
        break;
      case ReparentNotify:
        if (e.xreparent.parent == DefaultRootWindow(d_)) {
          // The notification area went and handed us back: out of sight until the next one.
          docked_ = false;
          XUnmapWindow(d_, window_);
          hidetip();
        } else {
          docked_ = true;
          retries_ = 0;
        }
        break;
      case DestroyNotify:
        // Gone with a notification area that did not hand it back: a new one for the next.
        window_ = None;
        docked_ = false;
        hidetip();
        if (colormap_) XFreeColormap(d_, colormap_);
        colormap_ = None;
        if (added_) makewindow();
        break;
      case EnterNotify:
      case MotionNotify:
        pointer_ = {e.type == EnterNotify ? e.xcrossing.x_root : e.xmotion.x_root,
                    e.type == EnterNotify ? e.xcrossing.y_root : e.xmotion.y_root};
        owner_->traymessage(WM_USER, 0, WM_MOUSEMOVE);
        if (!tipwindow_) {
          addlooptimeout(tipdelay, showtip, this);
        }
        break;
      case LeaveNotify:
        removelooptimeout(showtip, this);
        hidetip();
        break;
      case ButtonPress:
        removelooptimeout(showtip, this);
        hidetip();
        pointer_ = {e.xbutton.x_root, e.xbutton.y_root};
        if (e.xbutton.button == Button1) owner_->traymessage(WM_USER, 0, WM_LBUTTONDOWN);
        if (e.xbutton.button == Button3) owner_->traymessage(WM_USER, 0, WM_RBUTTONDOWN);
        break;
      default:
        break;
    }
    return true;
  }

  // The picture scaled to the window, its transparent pixels left to the background.
  void paint() {
    if (!window_ || !docked_) return;
    txerrortrap trap(d_);
    XClearWindow(d_, window_);
    if (icon_.empty() || width_ <= 0 || height_ <= 0) return;
    int size = std::min(width_, height_), ox = (width_ - size) / 2, oy = (height_ - size) / 2;
    Visual* v = visual_;
    bool alpha = depth_ == 32;
    XImage* img = XCreateImage(d_, v, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(size), unsigned(size), 32, 0);
    if (!img) return;
    std::vector<char> data(std::size_t(img->bytes_per_line) * std::size_t(size));
    img->data = data.data();
    int maskstride = (size + 7) / 8;
    std::vector<char> mask(std::size_t(maskstride) * std::size_t(size), 0);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        std::uint32_t p = icon_.pixel(x * icon_.width / size, y * icon_.height / size);
        unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (alpha) {
          // Premultiplied, as a compositor blends an alpha visual.
          XPutPixel(img, x, y, (unsigned long)a << 24 | pixelof(v, r * a / 255, g * a / 255, b * a / 255));
        } else {
          XPutPixel(img, x, y, pixelof(v, r, g, b));
          if (a >= 0x80) mask[std::size_t(y * maskstride + x / 8)] |= char(1 << (x % 8));
        }
      }
    GC gc = XCreateGC(d_, window_, 0, nullptr);
    Pixmap clip = None;
    if (!alpha) {
      clip = XCreateBitmapFromData(d_, window_, mask.data(), unsigned(size), unsigned(size));
      XSetClipMask(d_, gc, clip);
      XSetClipOrigin(d_, gc, ox, oy);
    }
    XPutImage(d_, window_, gc, img, 0, 0, ox, oy, unsigned(size), unsigned(size));
    XFreeGC(d_, gc);
    if (clip) XFreePixmap(d_, clip);
    img->data = nullptr;
    XDestroyImage(img);
    XFlush(d_);
  }

  static void showtip(void* self) { static_cast<txtrayicon*>(self)->showtipnow(); }

  void showtipnow() {
    if (tip_.empty() || !docked_) {
      hidetip();
      return;
    }
    // The whole text, its lines broken at a readable width (and never past the monitor).
    trect area = nearestmonitor(desktop().monitors(), {pointer_.x, pointer_.y, pointer_.x + 1, pointer_.y + 1}).bounds;
    int screen = DefaultScreen(d_);
    if (area.empty()) area = {0, 0, DisplayWidth(d_, screen), DisplayHeight(d_, screen)};
    // Text, margins, border and distances at the screen's scale.
    const int k = tipscale_ = displayscale();
    tcanvas measure;
    measure.Font().setScale(k);
    tiplines_ = tiplines(tip_, std::clamp(area.width() - 10 * k, 40 * k, 480 * k),
                         [&](const std::string& t) { return measure.TextWidth(t); });
    lineheight_ = measure.TextHeight("Ag");
    int w = 0;
    for (const auto& line : tiplines_) w = std::max(w, measure.TextWidth(line));
    w += 8 * k;
    // With the window's border on each side.
    w += 2 * k;
    int h = lineheight_ * int(tiplines_.size()) + 4 * k + 2 * k;
    // Below the pointer, or above it near the bottom of the monitor; always on it.
    const int below = 20 * k, above = 8 * k;
    trect at = fitinside({pointer_.x - w / 2, pointer_.y + below, pointer_.x - w / 2 + w, pointer_.y + below + h}, area);
    if (pointer_.y + below + h > area.bottom)
      at = fitinside({at.left, pointer_.y - above - h, at.right, pointer_.y - above}, area);
    int x = at.left, y = at.top;
    w = at.width() - 2 * k;
    h = at.height() - 2 * k;
    if (!tipwindow_) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.background_pixel = pixelof(DefaultVisual(d_, screen), 255, 255, 225);
      a.border_pixel = BlackPixel(d_, screen);
      a.event_mask = ExposureMask;
      tipwindow_ = XCreateWindow(d_, DefaultRootWindow(d_), x, y, unsigned(w), unsigned(h), unsigned(k), CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWBorderPixel |
                                 CWEventMask, &a);
      XMapRaised(d_, tipwindow_);
    } else {
      XMoveResizeWindow(d_, tipwindow_, x, y, unsigned(w), unsigned(h));
      XRaiseWindow(d_, tipwindow_);
    }
    // Its text as its name too, for screen readers and tools that cannot read pixels.
    XChangeProperty(d_, tipwindow_, xatom("_NET_WM_NAME"), xatom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip_.data()), int(tip_.size()));
    tipw_ = w;
    tiph_ = h;
    painttip();
  }

  void painttip() {
    if (!tipwindow_ || tipw_ <= 0 || tiph_ <= 0) return;
    std::vector<std::uint32_t> buffer(std::size_t(tipw_) * std::size_t(tiph_));
    tpixelview view = pixelview(buffer.data(), tipw_, tiph_);
    tcanvas c(view);
    c.Brush().setColor(tipcolor);
    c.FillRect({0, 0, tipw_, tiph_});
    c.Brush().setStyle(bsClear);
    c.Font().setColor(clBlack);
    const int k = tipscale_;
    c.Font().setScale(k);
    for (std::size_t i = 0; i < tiplines_.size(); ++i) c.TextOut(4 * k, 2 * k + int(i) * lineheight_, tiplines_[i]);
    int screen = DefaultScreen(d_);
    Visual* v = DefaultVisual(d_, screen);
    XImage* img = XCreateImage(d_, v, unsigned(DefaultDepth(d_, screen)), ZPixmap, 0, nullptr, unsigned(tipw_),
                               unsigned(tiph_), 32, 0);
    if (!img) return;
    std::vector<char> data(std::size_t(img->bytes_per_line) * std::size_t(tiph_));
    img->data = data.data();
    for (int y = 0; y < tiph_; ++y)
      for (int x = 0; x < tipw_; ++x) {
        std::uint32_t p = buffer[std::size_t(y) * std::size_t(tipw_) + std::size_t(x)];
        XPutPixel(img, x, y, pixelof(v, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    GC gc = XCreateGC(d_, tipwindow_, 0, nullptr);
    XPutImage(d_, tipwindow_, gc, img, 0, 0, 0, 0, unsigned(tipw_), unsigned(tiph_));
    XFreeGC(d_, gc);
    img->data = nullptr;
    XDestroyImage(img);
    XFlush(d_);
  }

  void hidetip() {
    if (!tipwindow_) return;
    XDestroyWindow(d_, tipwindow_);
    tipwindow_ = None;
    XFlush(d_);
  }

  ttrayiconowner* owner_;
  Display* d_;
  int subscription_ = 0;
  Window window_ = None;
  Window tipwindow_ = None;
  Colormap colormap_ = None;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int width_ = 0, height_ = 0, tipw_ = 0, tiph_ = 0;
  bool added_ = false, docked_ = false;
  int retries_ = 0;
  ticonimage icon_;
  std::string tip_;
  std::vector<std::string> tiplines_;
  int lineheight_ = 0, tipscale_ = 1;
  tpoint pointer_;
};

ttrayiconfactory factory = nullptr;
std::unique_ptr<ttrayicon> makextrayicon(ttrayiconowner* owner) { return std::make_unique<txtrayicon>(owner); }
}  // namespace

ttrayiconfactory trayiconfactory() { return factory ? factory : makextrayicon; }
void settrayiconfactory(ttrayiconfactory f) { factory = f; }
