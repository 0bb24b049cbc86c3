// A colour swatch: shows one colour in a sunken edge (silver when disabled, a
// black frame instead of the edge while focused) and reports a double-click or
// the Space key, so that its owner can open a colour dialog.
#pragma once
#include "platform/ui/customcontrol.h"

class tcolorpalettebutton : public tcustomcontrol {
 public:
  explicit tcolorpalettebutton(tcomponent* owner);

  tcolor Color() const { return color_; }
  // The same colour again paints nothing.
  void setColor(tcolor c);

  // A click takes the focus once OnClick has run.
  void Click() override;

 protected:
  void Paint() override;
  void KeyDown(int& key, tshiftstate shift) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  void sunkenedge(tcanvas& c);
  tcolor color_ = clBlack;
};
