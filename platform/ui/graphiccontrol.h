// A windowless control: it has no window and no pixels of its own and paints
// straight onto its parent's canvas, at once, inside whatever caused it.
#pragma once
#include <memory>

#include "platform/ui/control.h"

class tcanvas;

class tgraphiccontrol : public tcontrol {
 public:
  explicit tgraphiccontrol(tcomponent* owner);
  ~tgraphiccontrol() override;

  // The parent's canvas seen from this control: (0, 0) is the control's top
  // left and drawing is clipped to its rectangle. nullptr while the parent
  // has no canvas (no parent, hidden or headless form without a buffer).
  // Valid until the next call or until the parent's buffer changes.
  tcanvas* Canvas();

  // Screen position of the control's top-left pixel, through the parents
  // (a form's client area lies inside its frame).
  tpoint ClientOrigin() const;

 protected:
  // A control that appears paints itself; one that disappears has its
  // parent paint the place it leaves.
  void VisibleChanged() override;
  // Puts what Paint drew on the canvas on screen: the parent shows the
  // control's rectangle, or only the part r (in the control's coordinates).
  void ShowPainted();
  void ShowPainted(const trect& r);

 private:
  std::unique_ptr<tcanvas> canvas_;
};
