// Forms on X: one plain X window per form for the form's whole life, painted
// from the form's back buffer with XPutImage. FLTK dispatches X events; ours
// reach us through its system handler.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/formwindow.h"
#include "platform/x11/fltkhost.h"
#include "platform/x11/fltkloop.h"
#include "platform/x11/xkeys.h"
#include "platform/x11/xatoms.h"
#include "platform/x11/xnames.h"
#include "platform/x11/xproperty.h"
#include "platform/x11/x11windows.h"
#include "platform/x11/xdisplay.h"
#include "platform/x11/xmessage.h"
#include "platform/x11/shmimage.h"

namespace {

class txformwindow;
std::map<Window, txformwindow*>& windows() {
  static std::map<Window, txformwindow*> m;
  return m;
}

}  // namespace

int vkfromkeysym(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return int(ks - XK_a + 'A');
  if (ks >= XK_A && ks <= XK_Z) return int(ks - XK_A + 'A');
  if (ks >= XK_0 && ks <= XK_9) return int(ks - XK_0 + '0');
  if (ks >= XK_F1 && ks <= XK_F12) return int(vk::F1 + (ks - XK_F1));
  switch (ks) {
    case XK_BackSpace: return vk::Back;
    case XK_Tab: return vk::Tab;
    case XK_Return: case XK_KP_Enter: return vk::Return;
    case XK_Shift_L: case XK_Shift_R: return vk::Shift;
    case XK_Control_L: case XK_Control_R: return vk::Control;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return vk::Menu;
    case XK_Escape: return vk::Escape;
    case XK_space: return vk::Space;
    case XK_Prior: case XK_KP_Prior: return vk::Prior;
    case XK_Next: case XK_KP_Next: return vk::Next;
    case XK_End: case XK_KP_End: return vk::End;
    case XK_Home: case XK_KP_Home: return vk::Home;
    case XK_Left: case XK_KP_Left: return vk::Left;
    case XK_Up: case XK_KP_Up: return vk::Up;
    case XK_Right: case XK_KP_Right: return vk::Right;
    case XK_Down: case XK_KP_Down: return vk::Down;
    case XK_Insert: case XK_KP_Insert: return vk::Insert;
    case XK_Delete: case XK_KP_Delete: return vk::Delete;
    default: return 0;
  }
}

tshiftstate shiftfromstate(unsigned state) {
  tshiftstate s = 0;
  if (state & ShiftMask) s |= ssShift;
  if (state & ControlMask) s |= ssCtrl;
  if (state & Mod1Mask) s |= ssAlt;
  if (state & Button1Mask) s |= ssLeft;
  if (state & Button2Mask) s |= ssMiddle;
  if (state & Button3Mask) s |= ssRight;
  return s;
}

namespace {

bool wmsupports(Atom a) {
  Display* d = xdisplay();
  std::vector<unsigned long> atoms;
  x11readlongs(d, DefaultRootWindow(d), xatom("_NET_SUPPORTED"), XA_ATOM, atoms, 4096);
  return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

class txformwindow : public tformwindow {
 public:
  txformwindow(tformwindowsink* sink, int width, int height) : sink_(sink) {
    d_ = xdisplay();
    int screen = DefaultScreen(d_);
    width_ = std::max(1, width * k());
    height_ = std::max(1, height * k());
    w_ = createwindow(nullptr, CopyFromParent, None);
    Atom protocols[] = {xatom("WM_DELETE_WINDOW")};
    XSetWMProtocols(d_, w_, protocols, 1);
    XClassHint ch{const_cast<char*>("quellix"), const_cast<char*>("Quellix")};
    XSetClassHint(d_, w_, &ch);
    long pid = long(getpid());
    XChangeProperty(d_, w_, xatom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    gc_ = XCreateGC(d_, w_, 0, nullptr);
    usevisual(DefaultVisual(d_, screen), DefaultDepth(d_, screen));
    sethints();
    windows()[w_] = this;
    installhandler();
  }

  ~txformwindow() override {
    windows().erase(w_);
    if (checking_) removeloopcheck(putstaged, this);
    shm_.release();
    retire();
    // A window that hosts widgets is FLTK's: it goes with the host.
    if (host_)
      host_.reset();
    else
      XDestroyWindow(d_, w_);
    XFreeGC(d_, gc_);
    if (colormap_ != None) XFreeColormap(d_, colormap_);
    XFlush(d_);
  }

  std::uint64_t handle() const override { return w_; }

  bool setalpha(bool on) override {
    if (on == alpha_) return true;
    // FLTK draws a window with widgets in its own visual.
    if (host_) return false;
    int screen = DefaultScreen(d_);
    Visual* visual = DefaultVisual(d_, screen);
    int depth = DefaultDepth(d_, screen);
    Colormap colormap = None;
    if (on) {
      XVisualInfo info{};
      if (!XMatchVisualInfo(d_, screen, 32, TrueColor, &info)) return false;
      visual = info.visual;
      depth = 32;
      // Another visual than the root's needs its own colormap (and a border pixel), or BadMatch.
      colormap = XCreateColormap(d_, RootWindow(d_, screen), visual, AllocNone);
    }
    if (unshown_) {
      // The window made last never showed: the one on screen is still the one to replace.
      unshown_ = false;
      shm_.discard();
      windows().erase(w_);
      XDestroyWindow(d_, w_);
      if (colormap_ != None) XFreeColormap(d_, colormap_);
      w_ = std::exchange(retired_, None);
      colormap_ = std::exchange(retiredcolormap_, None);
      windows()[w_] = this;
    }
    retire();
    // What the form put last belongs to the window of now (a plain picture shows opaque in a
    // translucent window that no compositor shows any more).
    if (shm_.pending()) shm_.flush(w_, gc_);
    XFlush(d_);
    const Window old = w_;
    w_ = createwindow(on ? visual : nullptr, on ? depth : int(CopyFromParent), colormap);
    copyproperties(old, w_);
    if (shaped_) applyshape();
    windows().erase(old);
    windows()[w_] = this;
    XFreeGC(d_, gc_);
    gc_ = XCreateGC(d_, w_, 0, nullptr);
    shm_.release();
    usevisual(visual, depth);
    alpha_ = on;
    shm_.setalpha(on);
    const Colormap oldcolormap = std::exchange(colormap_, colormap);
    if (mapped_) {
      // The old window stays on screen until the new one is: no frame without the window. The
      // new one maps once the form has made it up (shape and picture), at its first present.
      retired_ = old;
      retiredcolormap_ = oldcolormap;
      setinitialstate(NormalState);
      unshown_ = true;
      watchloop();
      sink_->windowexposed(toform(0, 0, width_, height_));
    } else {
      XDestroyWindow(d_, old);
      if (oldcolormap != None) XFreeColormap(d_, oldcolormap);
      if (iconic_) {
        setinitialstate(IconicState);
        XMapWindow(d_, w_);
      }
    }
    XFlush(d_);
    return true;
  }

  void setbounds(int left, int top, int width, int height) override {
    const int f = k();
    placeonscreen(left * f, top * f, width * f, height * f);
  }

  // Kept in screen pixels; the form hears of its own pixels (screen pixels / k()).
  void placeonscreen(int left, int top, int width, int height) {
    // A new size means a new back buffer: the old picture is gone until the form presents again.
    if (width != width_ || height != height_) picture_ = tpixelview{};
    left_ = left;
    top_ = top;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    sethints();
    XMoveResizeWindow(d_, w_, left_, top_, unsigned(width_), unsigned(height_));
    XFlush(d_);
  }

  int k() const { return std::max(1, sink_->windowscale()); }
  void reportplace() {
    const int f = k();
    sink_->windowconfigured(left_ / f, top_ / f, width_ / f, height_ / f);
  }
  // A rectangle of screen pixels as the form's pixels it touches.
  trect toform(int x, int y, int w, int h) const {
    const int f = k();
    return {x / f, y / f, (x + w + f - 1) / f, (y + h + f - 1) / f};
  }

  void setvisible(bool visible) override {
    if (visible == mapped_ && !iconic_) return;
    mapped_ = visible;
    iconic_ = false;
    if (host_) host_->setvisible(visible);
    if (visible) {
      setinitialstate(NormalState);
      sethints();
      setstateatoms();
      XMapRaised(d_, w_);
      XMoveWindow(d_, w_, left_, top_);
      // The picture at once, not when the loop gets to the Expose (the start's remaining work
      // comes first). Without a window manager the window is viewable by then; with one the
      // Expose that follows its mapping paints it.
      if (!host_) {
        sink_->windowexposed(toform(0, 0, width_, height_));
        if (shm_.pending()) shm_.flush(w_, gc_);
      }
    } else {
      retire();
      unshown_ = false;
      XWithdrawWindow(d_, w_, DefaultScreen(d_));
    }
    XFlush(d_);
  }

  void setcaption(const std::string& caption) override {
    x11setwindowname(d_, w_, caption, true);
    XFlush(d_);
  }

  void setdecorated(bool decorated) override {
    struct {
      unsigned long flags, functions, decorations;
      long inputmode;
      unsigned long status;
    } hints{2, 0, decorated ? 1ul : 0ul, 0, 0};
    decorated_ = decorated;
    // A dialog frame: title, border and menu; it moves and closes, nothing else.
    if (decorated && dialog_) hints = {3, 4 | 32, 2 | 8 | 16, 0, 0};
    Atom a = xatom("_MOTIF_WM_HINTS");
    XChangeProperty(d_, w_, a, a, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
    XFlush(d_);
  }

  void setdialogframe(bool dialog) override {
    dialog_ = dialog;
    Atom type = xatom(dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(d_, w_, xatom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    setdecorated(decorated_);
    sethints();
  }

  void setminsize(int width, int height) override {
    minw_ = width * k();
    minh_ = height * k();
    sethints();
  }

  void setstayontop(bool ontop) override {
    ontop_ = ontop;
    changestate(xatom("_NET_WM_STATE_ABOVE"), ontop);
  }

  void setstaybelow(bool below) override {
    below_ = below;
    // A window manager may lift an undecorated screen-sized window above all others once it
    // has the focus (openbox does); a desktop window it keeps beneath them whatever happens.
    Atom type = xatom(below ? "_NET_WM_WINDOW_TYPE_DESKTOP" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(d_, w_, xatom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    changestate(xatom("_NET_WM_STATE_BELOW"), below);
  }

  void setskiptaskbar(bool skip) override {
    skiptaskbar_ = skip;
    changestate(xatom("_NET_WM_STATE_SKIP_TASKBAR"), skip);
  }

  void present(const tpixelview& pic, const trect& r) override {
    if (host_) {
      // FLTK draws the picture with the widgets over it.
      picture_ = pic;
      host_->invalidate(r);
      return;
    }
    if (unshown_) {
      // Nothing put before the window is viewable stays: the Expose of its mapping paints it.
      show();
      return;
    }
    if (!mapped_ || r.empty()) return;
    // The panels of one tick share one request: staged now, put once the tick's work is done
    // (the loop runs its checks after the timers, before it flushes and waits).
    if (direct_ && k() == 1 && shm_.stage(d_, visual_, depth_, pic, r)) {
      watchloop();
      return;
    }
    put(w_, gc_, pic, r);
  }

  twidgethost* widgethost() override {
    if (!host_) {
      host_ = std::make_unique<tfltkhost>(w_, sink_, width_, height_,
                                          [this](Drawable d, GC gc, const trect& r) {
                                            if (!picture_.valid()) return;
                                            trect f = toform(r.left, r.top, r.width(), r.height());
                                            put(d, gc, picture_,
                                                intersectrect(f, {0, 0, picture_.width, picture_.height}));
                                          });
      XSelectInput(d_, w_, ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                               EnterWindowMask | LeaveWindowMask);
      host_->setvisible(mapped_);
    }
    return host_.get();
  }

  void seticon(const ticon& icon) override {
    // _NET_WM_ICON: width, height, then the ARGB pixels, each in a long.
    std::vector<unsigned long> data;
    for (const auto& im : icon.images) {
      data.push_back(unsigned(im.width));
      data.push_back(unsigned(im.height));
      for (std::uint32_t p : im.pixels) data.push_back(p);
    }
    if (data.empty())
      XDeleteProperty(d_, w_, xatom("_NET_WM_ICON"));
    else
      XChangeProperty(d_, w_, xatom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    XFlush(d_);
  }

  // Puts a rectangle of the picture on a drawable: the window, or FLTK's back buffer.
  void put(Drawable target, GC gc, const tpixelview& pic, const trect& r) {
    if (r.empty()) return;
    if (const int f = k(); f > 1) {
      putenlarged(target, gc, pic, r, f);
      return;
    }
    if (direct_ && shm_.put(d_, visual_, depth_, target, gc, pic, r)) return;
    if (direct_ && !alpha_) {
      XImage* img = XCreateImage(d_, visual_, unsigned(depth_), ZPixmap, 0, reinterpret_cast<char*>(pic.bits),
                                 unsigned(pic.width), unsigned(pic.height), 32, pic.stride);
      if (!img) return;
      XPutImage(d_, target, gc, img, r.left, r.top, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
      img->data = nullptr;
      XDestroyImage(img);
    } else {
      presentconverted(target, gc, pic, r);
    }
  }

  void setshape(const std::vector<trect>& rects) override {
    shape_ = rects;
    shaped_ = true;
    applyshape();
  }

  // The shape asked for last, on the window of now.
  void applyshape() {
    const std::vector<trect>& rects = shape_;
    int event = 0, error = 0;
    if (!XShapeQueryExtension(d_, &event, &error)) return;
    if (rects.empty()) {
      XShapeCombineMask(d_, w_, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
      std::vector<XRectangle> xr;
      const int f = k();
      for (const trect& r : rects) {
        if (r.empty()) continue;
        xr.push_back({short(r.left * f), short(r.top * f), (unsigned short)(r.width() * f),
                      (unsigned short)(r.height() * f)});
      }
      XShapeCombineRectangles(d_, w_, ShapeBounding, 0, 0, xr.data(), int(xr.size()), ShapeSet, Unsorted);
    }
    XFlush(d_);
  }

  // Hidden as an icon: mapped in the iconic state, so the window manager keeps a taskbar entry.
  void iconify() override {
    if (mapped_) return;
    iconic_ = true;
    iconicseen_ = false;
    sethints();
    setstateatoms();
    setinitialstate(IconicState);
    XMapWindow(d_, w_);
    XFlush(d_);
  }

  void beginmove() override { beginmoveresize(8); }

  void refreshplace() override {
    if (!mapped_ || iconic_ || xdisplaylost()) return;
    int x = 0, y = 0;
    Window child;
    if (XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x, &y, &child)) placeat(x, y);
  }

  void beginresize(int edges) override {
    static const int dir[16] = {-1, 7, 3, -1, 1, 0, 2, -1, 5, 6, 4, -1, -1, -1, -1, -1};
    int d = dir[edges & 15];
    if (d >= 0) beginmoveresize(d);
  }

  bool handle(XEvent& e) {
    switch (e.type) {
      case Expose:
        // The new window is on screen: the one it replaces can go.
        retire();
        sink_->windowexposed(toform(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
        return true;
      case ConfigureNotify: {
        int x = e.xconfigure.x, y = e.xconfigure.y;
        if (!e.xconfigure.send_event) {
          Window child;
          XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        }
        left_ = x;
        top_ = y;
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        reportplace();
        return true;
      }
      case ButtonPress:
      case ButtonRelease: {
        placefromclick(e);
        unsigned b = e.xbutton.button;
        if (b == 4 || b == 5) {
          if (e.type == ButtonPress)
            sink_->windowwheel(b == 4 ? 1 : -1, shiftfromstate(e.xbutton.state), e.xbutton.x / k(),
                               e.xbutton.y / k());
          return true;
        }
        if (b > 3) return true;  // sideways wheel
        tmousebutton mb = b == 1 ? mbLeft : b == 2 ? mbMiddle : mbRight;
        tshiftstate s = shiftfromstate(e.xbutton.state);
        if (e.type == ButtonRelease && manualdrag_ >= 0) {
          manualdrag_ = -1;
          XUngrabPointer(d_, CurrentTime);
          return true;
        }
        int kind = tformwindowsink::mousedown;
        if (e.type == ButtonRelease) {
          kind = tformwindowsink::mouseup;
        } else {
          bool dbl = b == lastbutton_ && e.xbutton.time - lastpress_ < 400 &&
                     std::abs(e.xbutton.x - lastx_) < 5 && std::abs(e.xbutton.y - lasty_) < 5;
          kind = dbl ? tformwindowsink::mousedblclick : tformwindowsink::mousedown;
          lastpress_ = dbl ? 0 : e.xbutton.time;
          lastbutton_ = b;
          lastx_ = e.xbutton.x;
          lasty_ = e.xbutton.y;
        }
        sink_->windowmouse(kind, mb, s, e.xbutton.x / k(), e.xbutton.y / k());
        return true;
      }
      case MotionNotify:
        if (manualdrag_ >= 0) {
          dragto(e.xmotion.x_root, e.xmotion.y_root);
          return true;
        }
        sink_->windowmouse(tformwindowsink::mousemove, mbLeft, shiftfromstate(e.xmotion.state), e.xmotion.x / k(),
                           e.xmotion.y / k());
        return true;
      case KeyPress:
      case KeyRelease: {
        KeySym ks = XLookupKeysym(&e.xkey, 0);
        int key = vkfromkeysym(ks);
        if (key) sink_->windowkey(e.type == KeyPress, key, shiftfromstate(e.xkey.state));
        return true;
      }
      case FocusIn:
      case FocusOut:
        if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) return true;
        sink_->windowfocus(e.type == FocusIn);
        return true;
      case ClientMessage:
        if (e.xclient.message_type == xatom("WM_PROTOCOLS") &&
            Atom(e.xclient.data.l[0]) == xatom("WM_DELETE_WINDOW")) {
          sink_->windowcloserequest();
          return true;
        }
        return false;  // family messages are the window system's
      case PropertyNotify:
        // The user restored the icon: the window manager moved it from IconicState to NormalState.
        // A NormalState before that is the window manager still letting go of the shown window.
        if (iconic_ && e.xproperty.atom == xatom("WM_STATE")) {
          long state = wmstate();
          if (state == IconicState) iconicseen_ = true;
          if (state == NormalState && iconicseen_) {
            iconic_ = iconicseen_ = false;
            sink_->windowrestored();
          }
        }
        return true;
      case ReparentNotify:
        // A window manager (re)started and framed us: it reads the state anew, and is told again.
        if (mapped_ && e.xreparent.parent != DefaultRootWindow(d_)) {
          setstateatoms();
          changestate(xatom("_NET_WM_STATE_ABOVE"), ontop_);
          changestate(xatom("_NET_WM_STATE_SKIP_TASKBAR"), skiptaskbar_);
        }
        return true;
      default:
        return e.type == MapNotify || e.type == UnmapNotify || e.type == GravityNotify || e.type == KeymapNotify;
    }
  }

 private:
  // A window of the form's size and place; nullptr for the parent's visual and depth.
  Window createwindow(Visual* visual, int depth, Colormap colormap) {
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.colormap = colormap;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | KeyReleaseMask | FocusChangeMask | PropertyChangeMask;
    unsigned long mask = CWBackPixmap | CWEventMask;
    if (colormap != None) mask |= CWBorderPixel | CWColormap;
    return XCreateWindow(d_, DefaultRootWindow(d_), left_, top_, unsigned(std::max(1, width_)),
                         unsigned(std::max(1, height_)), 0, depth, InputOutput, visual ? visual : CopyFromParent,
                         mask, &a);
  }

  void usevisual(Visual* v, int depth) {
    visual_ = v;
    depth_ = depth;
    // The back buffer is BGRX in memory: usable as is on little-endian 24/32-bit TrueColor.
    direct_ = (depth_ == 24 || depth_ == 32) && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
              v->blue_mask == 0xFF && ImageByteOrder(d_) == LSBFirst;
  }

  // Everything the program (and the window manager, for the state it keeps) set on the old
  // window: caption, class, protocols, hints, type, state, icon, process id.
  void copyproperties(Window from, Window to) {
    int count = 0;
    Atom* atoms = XListProperties(d_, from, &count);
    for (int i = 0; i < count; ++i) {
      // WM_STATE is the window manager's own, for the window it manages.
      if (atoms[i] != xatom("WM_STATE")) x11copyproperty(d_, from, to, atoms[i]);
    }
    if (atoms) XFree(atoms);
  }

  // Maps a window made anew. Mapped before the form has given it its shape, it showed a frame
  // of black where the gaps were to be holes.
  void show() {
    unshown_ = false;
    XMapRaised(d_, w_);
    XMoveWindow(d_, w_, left_, top_);
    XFlush(d_);
  }

  void watchloop() {
    if (checking_) return;
    addloopcheck(putstaged, this);
    checking_ = true;
  }

  // Destroys the window that a new one replaced, once that one is on screen.
  void retire() {
    if (retired_ == None) return;
    XDestroyWindow(d_, retired_);
    if (retiredcolormap_ != None) XFreeColormap(d_, retiredcolormap_);
    retired_ = None;
    retiredcolormap_ = None;
  }

  static int systemhandler(void* event, void*) {
    XEvent& e = *static_cast<XEvent*>(event);
    auto it = windows().find(e.xany.window);
    if (it == windows().end()) return 0;
    if (it->second->host_) return it->second->hosted(e) ? 1 : 0;
    return it->second->handle(e) ? 1 : 0;
  }

  // A window with widgets: FLTK draws it and gives the widgets the pointer; the
  // form sees its keys first and learns of moves and focus.
  bool hosted(XEvent& e) {
    switch (e.type) {
      case Expose:
      case EnterNotify:
      case LeaveNotify:
        return false;
      case ButtonPress:
      case ButtonRelease:
        if (manualdrag_ >= 0) return handle(e);
        placefromclick(e);
        return false;
      case MotionNotify:
        return manualdrag_ >= 0 ? handle(e) : false;
      case KeyPress:
      case KeyRelease: {
        // An open drop-down list or menu takes every key itself.
        if (Fl::grab()) return false;
        int key = vkfromkeysym(XLookupKeysym(&e.xkey, 0));
        return key && sink_->windowhostedkey(e.type == KeyPress, key, shiftfromstate(e.xkey.state));
      }
      case ConfigureNotify:
      case FocusIn:
      case FocusOut:
        handle(e);
        return false;
      default:
        return handle(e);
    }
  }

  static void installhandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Fl::add_system_handler(systemhandler, nullptr);
  }

  // A new place from the server: the form learns of it as of a move.
  void placeat(int x, int y) {
    if (x == left_ && y == top_) return;
    left_ = x;
    top_ = y;
    reportplace();
  }

  // A click tells where the window is at no cost (the pointer's place on the screen less its
  // place in the window), and it ends a window manager's move, which the window manager need not
  // report. Clicks sent by other clients carry made-up places.
  void placefromclick(const XEvent& e) {
    if (e.xbutton.send_event || manualdrag_ >= 0) return;
    if (e.type == ButtonRelease && wmmoving_) {
      wmmoving_ = false;
      refreshplace();
      return;
    }
    if (mapped_ && !iconic_) placeat(e.xbutton.x_root - e.xbutton.x, e.xbutton.y_root - e.xbutton.y);
  }

  void setinitialstate(int state) {
    XWMHints* h = XAllocWMHints();
    h->flags = StateHint | InputHint;
    h->initial_state = state;
    h->input = True;
    XSetWMHints(d_, w_, h);
    XFree(h);
  }

  long wmstate() { return x11wmstate(d_, w_); }

  void sethints() {
    XSizeHints* h = XAllocSizeHints();
    h->flags = PMinSize | PPosition | USPosition;
    h->x = left_;
    h->y = top_;
    h->min_width = std::max(1, minw_);
    h->min_height = std::max(1, minh_);
    if (dialog_) {
      // A dialog keeps its size.
      h->flags |= PMaxSize;
      h->min_width = h->max_width = std::max(1, width_);
      h->min_height = h->max_height = std::max(1, height_);
    }
    XSetWMNormalHints(d_, w_, h);
    XFree(h);
  }

  // Before the first map the state is a property; afterwards the window manager is asked.
  void setstateatoms() {
    std::vector<Atom> atoms;
    if (ontop_) atoms.push_back(xatom("_NET_WM_STATE_ABOVE"));
    if (skiptaskbar_) atoms.push_back(xatom("_NET_WM_STATE_SKIP_TASKBAR"));
    if (below_) atoms.push_back(xatom("_NET_WM_STATE_BELOW"));
    XChangeProperty(d_, w_, xatom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
  }

  void changestate(Atom which, bool on) {
    if (!mapped_) {
      setstateatoms();
    } else {
      sendtoroot(xatom("_NET_WM_STATE"), on ? 1 : 0, long(which), 0, 1, 0, w_);
    }
    XFlush(d_);
  }

  void sendtoroot(Atom type, long l0, long l1, long l2, long l3, long l4, Window about = 0) {
    XEvent ev = clientmessage(about ? about : w_, type, {l0, l1, l2, l3, l4});
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }

  void beginmoveresize(int direction) {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(d_, w_, &root, &child, &rx, &ry, &wx, &wy, &mask);
    if (wmsupports(xatom("_NET_WM_MOVERESIZE"))) {
      XUngrabPointer(d_, CurrentTime);
      sendtoroot(xatom("_NET_WM_MOVERESIZE"), rx, ry, direction, Button1, 1);
      wmmoving_ = true;
      XFlush(d_);
      return;
    }
    // No window manager: follow the pointer ourselves until the button is released.
    manualdrag_ = direction;
    dragx_ = rx;
    dragy_ = ry;
    dragstart_ = {left_, top_, left_ + width_, top_ + height_};
    XGrabPointer(d_, w_, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None,
                 CurrentTime);
  }

  void dragto(int rx, int ry) {
    int dx = rx - dragx_, dy = ry - dragy_;
    trect r = dragstart_;
    int d = manualdrag_;
    if (d == 8) {
      r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    } else {
      bool left = d == 0 || d == 6 || d == 7, right = d == 2 || d == 3 || d == 4;
      bool top = d == 0 || d == 1 || d == 2, bottom = d == 4 || d == 5 || d == 6;
      int mw = std::max(1, minw_), mh = std::max(1, minh_);
      if (left) r.left = std::min(r.left + dx, r.right - mw);
      if (right) r.right = std::max(r.right + dx, r.left + mw);
      if (top) r.top = std::min(r.top + dy, r.bottom - mh);
      if (bottom) r.bottom = std::max(r.bottom + dy, r.top + mh);
    }
    placeonscreen(r.left, r.top, r.width(), r.height());
  }

  // A rectangle of the form's picture put f times larger (each pixel an f x f block), as a
  // dialog's picture shows on a screen of many dots per inch; its widgets draw at that size.
  void putenlarged(Drawable target, GC gc, const tpixelview& pic, const trect& r, int f) {
    const int w = r.width() * f, h = r.height() * f;
    enlarged_.resize(std::size_t(w) * std::size_t(h));
    // A translucent window's alpha is the see-through byte flipped (the converting way flips it itself).
    const std::uint32_t flip = alpha_ && direct_ ? 0xFF000000u : 0;
    for (int y = 0; y < r.height(); ++y) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(pic.row(r.top + y)) + r.left;
      std::uint32_t* row = &enlarged_[std::size_t(y) * f * std::size_t(w)];
      for (int x = 0; x < r.width(); ++x) std::fill_n(row + std::size_t(x) * f, f, src[x] ^ flip);
      for (int k2 = 1; k2 < f; ++k2) std::copy_n(row, w, row + std::size_t(k2) * std::size_t(w));
    }
    const tpixelview big = pixelview(enlarged_.data(), w, h);
    const trect whole{0, 0, w, h};
    if (direct_) {
      XImage* img = XCreateImage(d_, visual_, unsigned(depth_), ZPixmap, 0, reinterpret_cast<char*>(big.bits),
                                 unsigned(w), unsigned(h), 32, big.stride);
      if (!img) return;
      XPutImage(d_, target, gc, img, 0, 0, r.left * f, r.top * f, unsigned(w), unsigned(h));
      img->data = nullptr;
      XDestroyImage(img);
    } else {
      presentconverted(target, gc, big, whole, r.left * f, r.top * f);
    }
  }

  void presentconverted(Drawable target, GC gc, const tpixelview& pic, const trect& r) {
    presentconverted(target, gc, pic, r, r.left, r.top);
  }
  void presentconverted(Drawable target, GC gc, const tpixelview& pic, const trect& r, int atx, int aty) {
    XImage* img = XCreateImage(d_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(r.width()),
                               unsigned(r.height()), 32, 0);
    if (!img) return;
    std::vector<char> data(std::size_t(img->bytes_per_line) * std::size_t(r.height()));
    img->data = data.data();
    auto shiftof = [](unsigned long mask) {
      int s = 0;
      while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
      }
      return s;
    };
    auto bitsof = [](unsigned long mask) {
      int b = 0;
      for (; mask; mask >>= 1) b += int(mask & 1);
      return b;
    };
    unsigned long rm = visual_->red_mask, gm = visual_->green_mask, bm = visual_->blue_mask;
    // The see-through byte becomes the alpha in the bits the colours leave.
    const unsigned long am = alpha_ ? ~(rm | gm | bm) & 0xFFFFFFFFul : 0;
    for (int y = 0; y < r.height(); ++y) {
      const std::uint8_t* p = pic.row(r.top + y) + r.left * 4;
      for (int x = 0; x < r.width(); ++x, p += 4) {
        auto scale = [&](unsigned v, unsigned long mask) {
          return ((v >> (8 - bitsof(mask))) << shiftof(mask)) & mask;
        };
        XPutPixel(img, x, y, scale(p[2], rm) | scale(p[1], gm) | scale(p[0], bm) | (am ? scale(255u - p[3], am) : 0));
      }
    }
    XPutImage(d_, target, gc, img, 0, 0, atx, aty, unsigned(r.width()), unsigned(r.height()));
    img->data = nullptr;
    XDestroyImage(img);
  }

  std::vector<std::uint32_t> enlarged_;
  tformwindowsink* sink_;
  std::unique_ptr<tfltkhost> host_;
  tpixelview picture_;
  Display* d_;
  Window w_;
  GC gc_;
  Visual* visual_;
  int depth_;
  bool direct_;
  bool checking_ = false;  // putstaged is among the loop's checks
  bool alpha_ = false;     // a 32-bit window whose alpha is the picture's see-through byte flipped
  Colormap colormap_ = None;
  Window retired_ = None;  // the window a new one replaced, on screen until that one is
  bool unshown_ = false;   // made anew, to be mapped at the form's next present
  Colormap retiredcolormap_ = None;
  std::vector<trect> shape_;
  bool shaped_ = false;
  static void putstaged(void* self) {
    auto* w = static_cast<txformwindow*>(self);
    if (w->unshown_) w->show();
    if (!w->shm_.pending()) return;
    if (w->mapped_ && !w->host_)
      w->shm_.flush(w->w_, w->gc_);
    else
      w->shm_.discard();
  }
  bool mapped_ = false;
  bool wmmoving_ = false;  // a move or resize handed to the window manager, until a release
  bool iconic_ = false, iconicseen_ = false;
  bool ontop_ = false, skiptaskbar_ = false, below_ = false;
  bool decorated_ = true, dialog_ = false;
  int left_ = 0, top_ = 0, width_ = 1, height_ = 1, minw_ = 1, minh_ = 1;
  Time lastpress_ = 0;
  unsigned lastbutton_ = 0;
  int lastx_ = 0, lasty_ = 0;
  int manualdrag_ = -1, dragx_ = 0, dragy_ = 0;
  trect dragstart_;
  txshmimage shm_;
};

std::unique_ptr<tformwindow> makexformwindow(tformwindowsink* sink, int width, int height) {
  return std::make_unique<txformwindow>(sink, width, height);
}

tformwindowfactory factory = nullptr;
}  // namespace

tformwindowfactory formwindowfactory() { return factory ? factory : makexformwindow; }
void setformwindowfactory(tformwindowfactory f) { factory = f; }
