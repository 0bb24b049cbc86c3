// Controls: a rectangle on a parent window that paints and takes the mouse.
#pragma once
#include <functional>
#include <vector>

#include "platform/ui/component.h"
#include "platform/types.h"

class tcanvas;
class twincontrol;
class tpopupmenu;

using tmouseevent = std::function<void(tobject* sender, tmousebutton button, tshiftstate shift, int x, int y)>;
using tmousemoveevent = std::function<void(tobject* sender, tshiftstate shift, int x, int y)>;

class tcontrol : public tcomponent {
 public:
  explicit tcontrol(tcomponent* owner);
  ~tcontrol() override;

  twincontrol* Parent() const { return parent_; }
  virtual void setParent(twincontrol* parent);

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width(); }
  int Height() const { return bounds_.height(); }
  void setLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void setTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void setWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void setHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  virtual void SetBounds(int left, int top, int width, int height);
  // In the parent's client coordinates.
  trect BoundsRect() const { return bounds_; }
  trect ClientRect() const { return {0, 0, Width(), Height()}; }

  bool Visible() const { return visible_; }
  void setVisible(bool v);
  void Show() { setVisible(true); }
  void Hide() { setVisible(false); }
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
  }

  // Paints now (windowless controls draw straight into the parent's canvas).
  virtual void Repaint();
  virtual void Invalidate() { Repaint(); }

  tpopupmenu* PopupMenu = nullptr;
  tmouseevent OnMouseDown;
  tmouseevent OnMouseUp;
  tmousemoveevent OnMouseMove;
  tnotifyevent OnClick;
  tnotifyevent OnDblClick;

  // Mouse input in this control's coordinates; the defaults fire the events above.
  virtual void MouseDown(tmousebutton button, tshiftstate shift, int x, int y);
  virtual void MouseUp(tmousebutton button, tshiftstate shift, int x, int y);
  virtual void MouseMove(tshiftstate shift, int x, int y);
  virtual void Click();
  virtual void DblClick();

 protected:
  // Draws the control; windowless controls paint on the parent's canvas.
  virtual void Paint() {}
  virtual void BoundsChanged(const trect& /*old*/) {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  friend class twincontrol;

 private:
  twincontrol* parent_ = nullptr;
  trect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
};

// A control that holds other controls and has a canvas for them to paint on.
class twincontrol : public tcontrol {
 public:
  explicit twincontrol(tcomponent* owner);
  ~twincontrol() override;

  int ControlCount() const { return int(controls_.size()); }
  tcontrol* Controls(int i) const { return controls_[std::size_t(i)]; }
  // The topmost visible child at a client point, or nullptr.
  tcontrol* ControlAtPos(int x, int y) const;

  // The canvas children paint on; nullptr when there is none (hidden, headless without buffer).
  virtual tcanvas* Canvas() { return nullptr; }
  // The same canvas for a child control painting its own rectangle, and a
  // count of the times the canvas was handed out to anyone else: while it
  // stands still, what a child put there is still there. False when this
  // control cannot tell.
  virtual tcanvas* childcanvas() { return Canvas(); }
  virtual bool drawserial(std::uint64_t& /*serial*/) const { return false; }
  // This control as a form, or nullptr: asked on every frame, where a dynamic_cast would cost.
  virtual class tform* asform() { return nullptr; }
  // Shows a rectangle of the canvas (client coordinates) on screen.
  virtual void ShowRect(const trect& /*r*/) {}
  // Asks for the rectangle (client coordinates) to be painted again soon; the default paints now.
  virtual void InvalidateRect(const trect& /*r*/) { Repaint(); }
  // Paints every visible child that meets r, in z-order.
  void PaintControls(const trect& r);

 private:
  friend class tcontrol;
  std::vector<tcontrol*> controls_;
};
