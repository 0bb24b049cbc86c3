// Internal to platform/: what a form needs of its window on screen. The real
// one is an X window; tests use a headless one that only keeps state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/pixelview.h"
#include "platform/graphics/icon.h"
#include "platform/types.h"

// What the window reports back to its form.
class tformwindowsink {
 public:
  virtual ~tformwindowsink() = default;
  virtual void windowexposed(const trect& r) = 0;             // outer-window coordinates
  virtual void windowconfigured(int left, int top, int width, int height) = 0;
  virtual void windowmouse(int kind, tmousebutton button, tshiftstate shift, int x, int y) = 0;
  virtual void windowkey(bool down, int key, tshiftstate shift) = 0;
  virtual void windowcloserequest() = 0;
  virtual void windowfocus(bool focused) = 0;
  // The user brought an iconified window back (from the taskbar).
  virtual void windowrestored() {}
  // A key of a window whose widgets take keys too: true when the form used it,
  // false to leave it to the focused widget.
  virtual bool windowhostedkey(bool down, int key, tshiftstate shift) {
    windowkey(down, key, shift);
    return true;
  }
  // True while the form takes no input (another form is modal); a click brings that one up.
  virtual bool windowinputblocked() { return false; }
  // One notch of the wheel: delta +1 away from the user, -1 towards.
  virtual void windowwheel(int /*delta*/, tshiftstate /*shift*/, int /*x*/, int /*y*/) {}
  // Screen pixels to one of the form's pixels: a form that does not draw its own picture at
  // the screen's scale is shown that many times larger (its widgets and their text at that
  // size, its own picture enlarged). Everything the window reports is in form pixels.
  virtual int windowscale() { return 1; }
  enum : int { mousedown, mouseup, mousemove, mousedblclick };
};

enum tresizeedge : int { edgeleft = 1, edgeright = 2, edgetop = 4, edgebottom = 8 };

class tformwindow {
 public:
  virtual ~tformwindow() = default;
  virtual std::uint64_t handle() const = 0;
  virtual void setbounds(int left, int top, int width, int height) = 0;  // outer
  virtual void setvisible(bool visible) = 0;
  virtual void setcaption(const std::string& caption) = 0;
  // Without decoration the window manager draws no title or border.
  virtual void setdecorated(bool decorated) = 0;
  virtual void setminsize(int width, int height) = 0;
  virtual void setstayontop(bool ontop) = 0;
  virtual void setskiptaskbar(bool skip) = 0;
  // Puts a rectangle of the outer-window picture on screen.
  virtual void present(const tpixelview& picture, const trect& r) = 0;
  // Lets the user move or resize the window with the pointer that is down now.
  virtual void beginmove() = 0;
  virtual void beginresize(int edges) = 0;
  // Cuts the window down to the union of the rectangles (outer-window coordinates); an empty
  // list gives the whole window back.
  virtual void setshape(const std::vector<trect>& rects) { (void)rects; }
  // Hidden with its taskbar entry kept (iconic) instead of withdrawn; showing it again restores it.
  virtual void iconify() {}
  // Hosts widgets over the picture (created on first use); nullptr where none can be shown.
  virtual class twidgethost* widgethost() { return nullptr; }
  // A dialog's frame: fixed size, no maximise or minimise.
  virtual void setdialogframe(bool /*dialog*/) {}
  // The window manager's icon of the window (_NET_WM_ICON).
  virtual void seticon(const ticon& /*icon*/) {}
  // Kept beneath the other windows, as a desktop is.
  virtual void setstaybelow(bool /*below*/) {}
  // Asks where the window is now and reports a new place (windowconfigured): a window manager
  // may move its frame without telling the window.
  virtual void refreshplace() {}
  // True: the picture's fourth byte (0 opaque, 255 wholly see-through, the colour bytes already
  // weighed by how opaque the pixel is) reaches the screen as alpha, which a compositing manager
  // shows over what lies beneath. That takes a window of another visual, so handle() changes;
  // the window keeps its place, size, state and properties. False asks for a plain window
  // again. Answers whether the window is now as asked (no 32-bit visual: it stays plain).
  virtual bool setalpha(bool on) { return !on; }
};

using tformwindowfactory = std::unique_ptr<tformwindow> (*)(tformwindowsink* sink, int width, int height);
// The factory new forms use; tests install the headless one.
tformwindowfactory formwindowfactory();
void setformwindowfactory(tformwindowfactory f);
