// A focusable control that paints itself on a canvas of its own. On screen its
// picture is shown as it is; mouse, keys and focus come back through the
// user* calls (the peer calls them; tests too).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

class tcustomcontrol : public twidget {
 public:
  explicit tcustomcontrol(tcomponent* owner);
  ~tcustomcontrol() override;
  bool TakesFocus() const override { return true; }

  // Width x Height pixels, drawn by Paint.
  tcanvas* Canvas() override;
  // What Paint drew last (32-bit BGRX, top-down); what the screen shows.
  tpixelview picture() const;
  // Paints now (when visible and loaded) and shows the result.
  void Repaint() override;
  // How many times Paint ran.
  int paintcount() const { return paints_; }

  tnotifyevent OnEnter, OnExit;
  tkeyevent OnKeyDown, OnKeyUp;

  void FocusChanged(bool focused) override;
  // kind: tformwindowsink::mousedown / mouseup / mousemove / mousedblclick.
  void usermouse(int kind, tmousebutton button, tshiftstate shift, int x, int y);
  void userkey(bool down, int key, tshiftstate shift);

 protected:
  virtual void KeyDown(int& key, tshiftstate shift);
  virtual void KeyUp(int& key, tshiftstate shift);
  virtual void DoEnter();
  virtual void DoExit();
  void BoundsChanged(const trect& old) override;
  void EnabledChanged() override;
  void VisibleChanged() override;
  void Loaded() override;

 private:
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<tcanvas> canvas_;
  int paints_ = 0;
  bool pressed_ = false;
};
