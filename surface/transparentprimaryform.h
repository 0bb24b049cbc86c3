// The main window's base: in desktop mode the desktop beneath it is its
// background, with a snapshot the gauge panels cut theirs from; in Tervo mode
// its picture goes to a surface host through the shared surface block
// "<sharedname>Surface" and the surface messages, and the window on screen is
// only a frame outline.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/primaryform.h"
#include "gauge/panelhost.h"
#include "platform/ui/deferredcall.h"
#include "surface/desktopbackground.h"
#include "surface/surfaceblock.h"

class tbitmap;
class tbitmapex;

class ttransparentprimaryform : public tprimaryform, public tpanelhost {
 public:
  explicit ttransparentprimaryform(tcomponent* owner);
  ~ttransparentprimaryform() override;

  // True until the first paint on screen in desktop mode has taken the snapshot.
  bool backgrounddirty = true;
  // The shared surface block is created and mapped.
  bool surfacemapped = false;
  // What the window shows with its controls hidden, client-area sized.
  tbitmap* background() const { return desktop_.background(); }
  // Tervo mode: the window's picture, 24 bits, bottom-up, Width x Height.
  std::unique_ptr<tbitmapex> surface;
  // Bytes of the surface's pixels: stride x height.
  std::int32_t surfacesize = 0;
  tsurfaceblock surfacemapping;
  std::uint8_t* surfaceview = nullptr;

  // Hides every control, paints, takes the snapshot, gives each control its
  // own visibility back. Nothing in Tervo mode.
  void capturebackground();
  // The desktop read anew and captured; in Tervo mode the surface is made
  // again and the host told where the window is.
  void recapturebackground();
  // A recapture from the loop, a moment later: however many messages ask for
  // one meanwhile, it runs once (a capture reads the desktop from the server).
  void requestrecapture();
  // How long a requested recapture waits for more requests to join it.
  static constexpr int recapturedelayms = 100;
  // Once per refresh: the surface's pixels into the block, never more than
  // the block holds. Nothing unless in Tervo mode with the block mapped.
  void copysurface();

  void SettingsChanged() override;
  void StartUp() override;

  tbitmap* panelbackground() override { return background(); }
  bool panelseethrough() override { return Translucent(); }
  tbitmapex* panelsurface() override { return surface.get(); }

 protected:
  void DoCreate() override;
  void Paint() override;
  void VisibleChanged() override;
  void Resize() override;
  std::intptr_t EraseBackground() override;
  // Under a compositor or back on a plain desktop: a new snapshot, the panels rebuilt from it.
  void TranslucencyChanged() override;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  // To the surface host, when one is known; wparam is surfaceid.
  void sendtohost(unsigned msg, std::int32_t lparam);
  void releasesurface();

  tdesktopbackground desktop_;
  // Tervo mode: the label tab changed, the surface is made again from the loop
  // (and the window brought to the front, when a toggle asked for it).
  tdeferredcall resurface_;
  bool foregroundpending_ = false;
  tdeferredcall recapture_;
  // A capture paints the window once per control it hides: whether a desktop
  // host runs is asked once for all of them.
  bool capturing_ = false;
  bool harluneduringcapture_ = false;
};
