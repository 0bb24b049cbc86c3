// A sample of the strip's look: a real gauge panel drawn over a small piece
// of a desktop picture, see-through or solid, as the wizard's transparency
// page shows it.
#pragma once
#include <memory>

#include "gauge/panelhost.h"
#include "platform/ui/customcontrol.h"

class tbitmap;
class tgaugepanel;

class tgaugesample : public tcustomcontrol, public tpanelhost {
 public:
  explicit tgaugesample(tcomponent* owner);
  ~tgaugesample() override;
  // See-through background and foreground, or both solid.
  void setTransparent(bool t);
  tgaugepanel& panel() const { return *panel_; }

  tbitmap* panelbackground() override;
  tbitmapex* panelsurface() override { return nullptr; }

 protected:
  void Paint() override;
  void BoundsChanged(const trect& old) override;

 private:
  void drawbackdrop();
  std::unique_ptr<tbitmap> backdrop_;
  tgaugepanel* panel_;
};
