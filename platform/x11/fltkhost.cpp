/*
 * Runs FLTK widgets inside an X window whose id is passed in, and hands the form the mouse events
 * its widgets leave. Events enter the nested window's handle, which swallows keys, wheel, presses,
 * drags and releases while the sink reports input blocked, offers the rest to the widgets, then
 * sends unused mouse events to the sink in form units. Painting goes the other way: invalidate
 * scales a form rectangle to screen pixels and marks it damaged, and draw later calls the painter
 * before the widgets. Peers are created with self_, a handle that ends as the host's destruction
 * starts.
 */
#include "platform/x11/fltkhost.h"

// Fl_X (the window's X side) is visible only with this.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "platform/ui/widgets.h"
#include "platform/x11/fltkwidgets.h"

class tfltkhost::twindow : public Fl_Double_Window {
 public:
  twindow(Window xid, tformwindowsink* sink, int width, int height, tpainter paint)
      : Fl_Double_Window(0, 0, width, height), sink_(sink), paint_(std::move(paint)) {
    end();
    box(FL_NO_BOX);
    resizable(nullptr);
    // FLTK's default closes (destroys) the window on Escape; the form decides instead.
    callback([](Fl_Widget*, void*) {});
    // Ties this object to the X window that already exists, so FLTK routes its events here without
    // creating one.
    Fl_X::set_xid(this, xid);
  }

  // Flips only FLTK's visible flag: hide() would destroy the X window.
  void setshown(bool shown) {
    if (shown) {
      set_visible();
    } else {
      clear_visible();
    }
  }

  void draw() override {
    int x, y, w, h;
    fl_clip_box(0, 0, this->w(), this->h(), x, y, w, h);
    // Passes just the clipped area, as edges and not as a size; the widgets are drawn afterwards
    // and so lie on top.
    if (w > 0 && h > 0) paint_(fl_window, fl_gc, {x, y, x + w, y + h});
    draw_children();
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
      case FL_KEYUP:
      case FL_SHORTCUT:
      case FL_MOUSEWHEEL:
      case FL_RELEASE:
      case FL_DRAG:
        if (sink_->windowinputblocked()) return 1;
        break;
      default:
        break;
    }
    if (event == FL_PUSH && sink_->windowinputblocked()) return 1;
    switch (event) {
      case FL_PUSH:
      case FL_RELEASE:
      case FL_DRAG:
      case FL_MOVE: {
        int used = Fl_Double_Window::handle(event);
        // A move goes on even when a widget used it, so the form keeps following the pointer over
        // its widgets.
        if (used && event != FL_MOVE) return used;
        // What no widget took goes to the form and its own controls.
        int b = Fl::event_button();
        tmousebutton button = b == FL_RIGHT_MOUSE ? mbRight : b == FL_MIDDLE_MOUSE ? mbMiddle : mbLeft;
        int s = Fl::event_state();
        tshiftstate shift = 0;
        if (s & FL_SHIFT) shift |= ssShift;
        if (s & FL_CTRL) shift |= ssCtrl;
        if (s & FL_ALT) shift |= ssAlt;
        if (s & FL_BUTTON1) shift |= ssLeft;
        if (s & FL_BUTTON2) shift |= ssMiddle;
        if (s & FL_BUTTON3) shift |= ssRight;
        int kind = event == FL_RELEASE ? tformwindowsink::mouseup
                   : event == FL_PUSH  ? (Fl::event_clicks() ? tformwindowsink::mousedblclick : tformwindowsink::mousedown)
                                       : tformwindowsink::mousemove;
        const int k = scale();
        sink_->windowmouse(kind, button, shift, Fl::event_x() / k, Fl::event_y() / k);
        return 1;
      }
      case FL_ENTER:
        Fl_Double_Window::handle(event);
        return 1;
      default:
        return Fl_Double_Window::handle(event);
    }
  }

  int scale() const { return std::max(1, sink_->windowscale()); }

 private:
  tformwindowsink* sink_;
  tpainter paint_;
};

tfltkhost::tfltkhost(Window w, tformwindowsink* sink, int width, int height, tpainter paint)
    : window_(std::make_unique<twindow>(w, sink, width, height, std::move(paint))),
      self_(std::make_shared<tfltkhost*>(this)) {}

tfltkhost::~tfltkhost() {
  // Ends the shared handle first, before the widgets are let go.
  self_.reset();
  // FLTK must not send events to widgets that outlive their window.
  if (window_->contains(Fl::focus())) Fl::focus(nullptr);
  if (window_->contains(Fl::belowmouse())) Fl::belowmouse(nullptr);
  if (window_->contains(Fl::pushed())) Fl::pushed(nullptr);
  // Every widget belongs to its peer, which deletes it; the window only lets go.
  while (window_->children()) window_->remove(0);
  window_.reset();
}

std::unique_ptr<twidgetpeer> tfltkhost::createpeer(twidget* widget) {
  Fl_Group* parent = window_.get();
  // A nested widget goes into its parent's FLTK group if there is one, otherwise straight into the
  // window.
  if (auto* pw = dynamic_cast<twidget*>(widget->Parent()))
    if (Fl_Group* g = fltkgroup(pw->peer())) parent = g;
  return makefltkpeer(widget, parent, self_);
}

int tfltkhost::scale() const { return window_->scale(); }

void tfltkhost::invalidate(const trect& formrect) {
  const int k = window_->scale();
  const trect r{formrect.left * k, formrect.top * k, formrect.right * k, formrect.bottom * k};
  // At scale 2 in a window 30 wide, left 10 and right 20 become 20 and 40, and the cut leaves 20
  // to 30.
  trect c = intersectrect(r, {0, 0, window_->w(), window_->h()});
  if (!c.empty()) window_->damage(FL_DAMAGE_ALL, c.left, c.top, c.width(), c.height());
}

void tfltkhost::setvisible(bool visible) { window_->setshown(visible); }

