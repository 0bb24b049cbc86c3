/*
 * Paints into a pixel buffer of its own and announces each new picture with changed(wcPicture).
 * The end of loading and changes of size, visibility or enabled state all lead to Repaint, which
 * alone decides whether painting may happen. Input enters through usermouse and userkey, runs
 * under guardedcall and reaches the events by way of the virtual methods.
 */
#include "platform/ui/customcontrol.h"

#include "platform/ui/application.h"

tcustomcontrol::tcustomcontrol(tcomponent* owner) : twidget(owner, wkCustom) {}

tcustomcontrol::~tcustomcontrol() = default;

tcanvas* tcustomcontrol::Canvas() {
  std::size_t n = std::size_t(std::max(0, Width())) * std::size_t(std::max(0, Height()));
  // Without an area there is no canvas, and Repaint takes the null as a reason to skip Paint.
  if (n == 0) return nullptr;
  if (pixels_.size() != n || !canvas_) {
    pixels_.assign(n, 0);
    if (!canvas_) canvas_ = std::make_unique<tcanvas>();
    canvas_->setView(pixelview(pixels_.data(), Width(), Height()));
  }
  return canvas_.get();
}

tpixelview tcustomcontrol::picture() const {
  // A buffer whose length no longer fits, as after a resize while hidden, gives an empty view
  // rather than one that reads past its end.
  if (pixels_.empty() || pixels_.size() != std::size_t(Width()) * std::size_t(Height())) return {};
  return pixelview(const_cast<std::uint32_t*>(pixels_.data()), Width(), Height());
}

void tcustomcontrol::Repaint() {
  // Made by a form that has loaded already, the control needs no loading step of its own.
  bool stillloading = loading() && (!owner() || owner()->loading());
  if (!Visible() || stillloading || !Canvas()) return;
  ++paints_;
  Paint();
  changed(wcPicture);
}

void tcustomcontrol::Loaded() {
  twidget::Loaded();
  // endloading clears the loading flag before it calls Loaded, so this paint is no longer held
  // back.
  Repaint();
}

void tcustomcontrol::FocusChanged(bool focused) {
  if (focused)
    DoEnter();
  else
    DoExit();
}

void tcustomcontrol::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void tcustomcontrol::DoExit() {
  if (OnExit) OnExit(this);
}

void tcustomcontrol::KeyDown(int& key, tshiftstate shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void tcustomcontrol::KeyUp(int& key, tshiftstate shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void tcustomcontrol::usermouse(int kind, tmousebutton button, tshiftstate shift, int x, int y) {
  guardedcall(this, [&] {
    switch (kind) {
      case tformwindowsink::mousedown:
        // Only a left press can become a click; pressing another button in between clears the
        // flag.
        pressed_ = button == mbLeft;
        MouseDown(button, shift, x, y);
        break;
      case tformwindowsink::mousedblclick:
        // The second press of a double-click: no click follows it.
        pressed_ = false;
        MouseDown(button, shift, x, y);
        if (button == mbLeft) DblClick();
        break;
      case tformwindowsink::mouseup: {
        // Decided before MouseUp, whose handler may move or resize the control. A press released
        // outside the client area gives MouseUp but no Click.
        bool click = pressed_ && button == mbLeft && ClientRect().contains(x, y);
        pressed_ = false;
        MouseUp(button, shift, x, y);
        if (click) Click();
        break;
      }
      default:
        MouseMove(shift, x, y);
    }
  });
}

void tcustomcontrol::userkey(bool down, int key, tshiftstate shift) {
  guardedcall(this, [&] {
    // Handlers may change the key, but here the change ends with this copy.
    int k = key;
    if (down)
      KeyDown(k, shift);
    else
      KeyUp(k, shift);
  });
}

void tcustomcontrol::BoundsChanged(const trect& old) {
  twidget::BoundsChanged(old);
  // A mere move keeps the picture.
  if (old.width() != Width() || old.height() != Height()) Repaint();
}

// What changed while hidden was not painted: a control that shows again paints now.
void tcustomcontrol::VisibleChanged() {
  twidget::VisibleChanged();
  Repaint();
}

void tcustomcontrol::EnabledChanged() {
  twidget::EnabledChanged();
  Repaint();
}
