// A secondary window that shows the desktop beneath it as its background and
// keeps a snapshot of it for the gauge panels placed on it.
#pragma once
#include <cstdint>

#include "framework/advancedform.h"
#include "gauge/panelhost.h"
#include "surface/desktopbackground.h"

class tbitmap;

class ttransparentform : public tadvancedform, public tpanelhost {
 public:
  explicit ttransparentform(tcomponent* owner);
  ~ttransparentform() override;

  // True until the first paint on screen has taken the snapshot.
  bool backgrounddirty = true;
  // What the window shows with its controls hidden, client-area sized.
  tbitmap* background() const { return desktop_.background(); }

  // Hides every control, paints, takes the snapshot, gives each control its
  // own visibility back (a panel shown again rebuilds from the snapshot).
  void capturebackground();
  // The desktop read anew, then capturebackground.
  void recapturebackground();

  void SettingsChanged() override;

  tbitmap* panelbackground() override { return background(); }
  bool panelseethrough() override { return Translucent(); }
  tbitmapex* panelsurface() override { return nullptr; }

 protected:
  void Paint() override;
  void VisibleChanged() override;
  void Resize() override;
  std::intptr_t EraseBackground() override;
  // Under a compositor or back on a plain desktop: a new snapshot, the panels rebuilt from it.
  void TranslucencyChanged() override;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  tdesktopbackground desktop_;
};
