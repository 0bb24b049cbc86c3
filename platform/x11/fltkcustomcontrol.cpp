// A self-painting control on screen: an FLTK widget that shows the control's
// own picture and hands mouse, keys and focus back to it.
#include "platform/x11/fltkcustomcontrol.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <vector>

#include "platform/ui/customcontrol.h"
#include "platform/ui/formwindow.h"
#include "platform/x11/xkeys.h"

namespace {
// Draws the picture its control supplies and turns FLTK events into calls on that control, in the
// control's own unscaled pixels; FL_NO_BOX leaves FLTK nothing to paint behind it.
class tcustomwidget : public tpeered<Fl_Box> {
 public:
  explicit tcustomwidget(tcustomcontrol* c) : tpeered<Fl_Box>(c), control_(c) { box(FL_NO_BOX); }

  void draw() override {
    tpixelview v = control_->picture();
    if (!v.valid()) return;
    // Each of the control's pixels is a scale x scale block on the screen.
    const int k = scale, w = v.width * k, h = v.height * k;
    // Three bytes a pixel: a 10 x 5 picture at scale 2 becomes 20 x 10 and takes 600 bytes. The
    // buffer is a member so that later draws can reuse its memory.
    rgb_.resize(std::size_t(w) * std::size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = v.row(y / k);
      std::uint8_t* d = &rgb_[std::size_t(y) * std::size_t(w) * 3];
      for (int x = 0; x < w; ++x, d += 3) {
        const std::uint8_t* p = s + (x / k) * 4;
        // The picture holds four bytes a pixel with blue first, while FLTK wants red, green, blue;
        // the fourth byte is dropped.
        d[0] = p[2];
        d[1] = p[1];
        d[2] = p[0];
      }
    }
    // A picture larger than the widget would otherwise spill over its neighbours.
    fl_push_clip(x(), y(), this->w(), this->h());
    fl_draw_image(rgb_.data(), x(), y(), w, h, 3);
    fl_pop_clip();
  }
  int scale = 1;

  int handle(int event) override {
    tshiftstate shift = shiftfromstate(unsigned(Fl::event_state()) & 0xFFFF);
    tmousebutton button = Fl::event_button() == FL_RIGHT_MOUSE ? mbRight
                          : Fl::event_button() == FL_MIDDLE_MOUSE ? mbMiddle : mbLeft;
    int mx = (Fl::event_x() - x()) / scale, my = (Fl::event_y() - y()) / scale;
    switch (event) {
      case FL_FOCUS:
        // The base's answer is ignored: returning 1 is what accepts the focus.
        tpeered<Fl_Box>::handle(event);
        control_->userfocused();
        return 1;
      case FL_UNFOCUS:
        return 1;
      case FL_PUSH:
        control_->usermouse(Fl::event_clicks() ? tformwindowsink::mousedblclick : tformwindowsink::mousedown,
                            button, shift, mx, my);
        return 1;
      case FL_RELEASE:
        control_->usermouse(tformwindowsink::mouseup, button, shift, mx, my);
        return 1;
      case FL_DRAG:
      case FL_MOVE:
        control_->usermouse(tformwindowsink::mousemove, button, shift, mx, my);
        return 1;
      // FLTK sends moves only to a widget that accepted the enter.
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_KEYBOARD:
      case FL_KEYUP: {
        // On X11 FLTK's key numbers are keysyms. A key that maps to 0 is left unhandled, like the
        // three below, so FLTK can offer it elsewhere.
        int key = vkfromkeysym(KeySym(Fl::event_key()));
        // Tab, Enter and Escape belong to the dialog.
        if (!key || key == vk::Tab || key == vk::Return || key == vk::Escape) return 0;
        control_->userkey(event == FL_KEYBOARD, key, shift);
        return 1;
      }
      default:
        return tpeered<Fl_Box>::handle(event);
    }
  }

 private:
  tcustomcontrol* control_;
  std::vector<uchar> rgb_;
};

class tcustompeer : public tfltkpeer {
 public:
  tcustompeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h)
      : tfltkpeer(w, new tcustomwidget(static_cast<tcustomcontrol*>(w)), p, std::move(h)) {}

 private:
  void applytext() override {}
  void syncmore(unsigned what) override {
    // Set at each sync, before a redraw, because both draw and handle work with it.
    static_cast<tcustomwidget*>(fw_)->scale = scale();
    if (what & (wcPicture | wcBounds)) fw_->redraw();
  }
};
}  // namespace

std::unique_ptr<twidgetpeer> makefltkcustompeer(twidget* w, Fl_Group* parent, std::weak_ptr<tfltkhost*> host) {
  return std::make_unique<tcustompeer>(w, parent, std::move(host));
}
