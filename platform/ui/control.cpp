/*
 * Keeps the links between controls and their parents and passes on changes of place, visibility
 * and mouse input. A parent's list is also the z-order, last on top: painting walks it forwards,
 * hit testing backwards. Parents are separate from owners, so each side's destructor unhooks the
 * other.
 */
#include "platform/ui/control.h"

#include <algorithm>

tcontrol::tcontrol(tcomponent* owner) : tcomponent(owner) {}

tcontrol::~tcontrol() {
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void tcontrol::setParent(twincontrol* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  parent_ = parent;
  // Added at the end: a control given a new parent lies on top of its siblings.
  if (parent_) parent_->controls_.push_back(this);
}

void tcontrol::SetBounds(int left, int top, int width, int height) {
  trect r{left, top, left + (width < 0 ? 0 : width), top + (height < 0 ? 0 : height)};
  if (r == bounds_) return;
  trect old = bounds_;
  // Stored before the hook runs, so BoundsChanged finds the new size in Width and Height.
  bounds_ = r;
  BoundsChanged(old);
  // The place the control left must be painted over, by its parent.
  if (parent_ && visible_ && !loading() && !parent_->loading()) parent_->InvalidateRect(old);
}

void tcontrol::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  VisibleChanged();
}

void tcontrol::Repaint() {
  if (visible_ && !loading()) Paint();
}

void tcontrol::MouseDown(tmousebutton button, tshiftstate shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void tcontrol::MouseUp(tmousebutton button, tshiftstate shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void tcontrol::MouseMove(tshiftstate shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void tcontrol::Click() {
  if (OnClick) OnClick(this);
}
void tcontrol::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

twincontrol::twincontrol(tcomponent* owner) : tcontrol(owner) {}

twincontrol::~twincontrol() {
  // Owned children are deleted later, in the tcomponent destructor, when controls_ is already
  // gone; a parent_ left set would lead them into it.
  for (auto* c : controls_) c->parent_ = nullptr;
}

tcontrol* twincontrol::ControlAtPos(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->Visible() && (*it)->BoundsRect().contains(x, y)) return *it;
  return nullptr;
}

void twincontrol::PaintControls(const trect& r) {
  for (auto* c : controls_)
    if (c->Visible() && !intersectrect(c->BoundsRect(), r).empty()) c->Repaint();
}
