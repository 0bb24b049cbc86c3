#include "surface/transparentprimaryform.h"

#include <algorithm>
#include <utility>

#include "gauge/gaugepanel.h"
#include "platform/os/process.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/windowsystem.h"
#include "surface/bitmapex.h"
#include "util/systemhelpers.h"

ttransparentprimaryform::ttransparentprimaryform(tcomponent* owner)
    : tprimaryform(owner),
      surface(std::make_unique<tbitmapex>()),
      desktop_(*this),
      resurface_(recapturedelayms,
                 [this] {
                   if (std::exchange(foregroundpending_, false)) windowsystem().setforegroundwindow(Handle());
                   guardedcall(this, [this] { Resize(); });
                 }),
      recapture_(recapturedelayms, [this] {
        guardedcall(this, [this] { recapturebackground(); });
        // What a burst of messages queued and the pictures taken meanwhile go back to the system.
        releasefreememory();
      }) {
  surface->SetBitCount(24);
  // A borderless window that draws its own sizing frame.
  setPopup(true);
  setBorderStyle(bsSizeable);
}

ttransparentprimaryform::~ttransparentprimaryform() {
  BeforeDestruction();
  recapture_.cancel();
  resurface_.cancel();
  if (tervomode) {
    sendtohost(FM_SURFACERELEASED, 0);
    releasesurface();
  }
}

void ttransparentprimaryform::DoCreate() {
  // OnCreate decides the mode; the first snapshot (or surface) follows it. On the
  // desktop a compositor, where one runs, shows what lies beneath the strip itself.
  tprimaryform::DoCreate();
  if (!tervomode) setSeeThrough(true);
  guardedcall(this, [this] { recapturebackground(); });
}

void ttransparentprimaryform::releasesurface() {
  if (!surfacemapped) return;
  surfacemapped = false;
  surfaceview = nullptr;
  surfacemapping.release();
}

void ttransparentprimaryform::sendtohost(unsigned msg, std::int32_t lparam) {
  // Without a host the message goes nowhere; a host that died is no error either.
  if (tervosurfacewnd == -1 || tervosurfacewnd == 0) return;
  windowsystem().sendmessage(hwnd(tervosurfacewnd), msg, std::uintptr_t(surfaceid), lparam);
}

void ttransparentprimaryform::capturebackground() {
  if (tervomode) return;
  harluneduringcapture_ = harlunesurfaceexists();
  capturing_ = true;
  try {
    desktop_.capture();
  } catch (...) {
    capturing_ = false;
    throw;
  }
  capturing_ = false;
}

void ttransparentprimaryform::requestrecapture() { recapture_.request(); }

void ttransparentprimaryform::recapturebackground() {
  // Painted anew from the desktop as it is now; a hidden window is painted when it shows.
  recapture_.cancel();
  desktop_.forget();
  capturebackground();
  if (!tervomode) return;
  guardedcall(this, [this] { Resize(); });
  receivemessage(WM_MOVE, std::uintptr_t(Left()), Top());
}

void ttransparentprimaryform::copysurface() {
  if (!tervomode || !surfacemapped || !surface) return;
  std::size_t count = std::size_t(std::max(0, std::min(surfacesize, surface->ImageSize())));
  surfacemapping.copyfrom(surface->Bits(), count);
}

void ttransparentprimaryform::SettingsChanged() {
  tprimaryform::SettingsChanged();
  recapturebackground();
}

void ttransparentprimaryform::StartUp() {
  tprimaryform::StartUp();
  // Painted at once, not at the loop's leisure.
  if (Visible()) Repaint();
}

void ttransparentprimaryform::Paint() {
  if (!tervomode && backgrounddirty && desktop_.firstsnapshot()) backgrounddirty = false;
  if (!tervomode) desktop_.shape();
  tprimaryform::Paint();
}

void ttransparentprimaryform::VisibleChanged() {
  // Whatever changed while hidden (a move, a new size, a desktop window's new
  // picture that nobody announces), the first paint on screen reads the desktop
  // again and takes a new snapshot.
  if (Visible()) {
    backgrounddirty = true;
    desktop_.forget();
  }
  tprimaryform::VisibleChanged();
}

void ttransparentprimaryform::Resize() {
  resurface_.cancel();
  if (Visible() && !loading()) {
    desktop_.forget();
    capturebackground();
  }
  surface->SetWidth(std::max(1, Width()));
  surface->SetHeight(std::max(1, Height()));
  surfacesize = surfacestride(surface->GetWidth()) * surface->GetHeight();
  {
    // White but for the last column and row, which keep the blank image's black.
    tcanvasex canvas(*surface);
    canvas.Pen().setColor(clWhite);
    canvas.Brush().setColor(clWhite);
    canvas.Rectangle(0, 0, Width() - 1, Height() - 1);
  }
  tprimaryform::Resize();
  if (!tervomode) return;
  for (int i = 0; i < componentcount(); ++i)
    if (auto* panel = dynamic_cast<tgaugepanel*>(component(i))) panel->Paint();
  sendtohost(FM_SURFACERELEASED, 0);
  releasesurface();
  if (surfacemapping.create(sharedname + "Surface", std::size_t(surfacesize))) {
    surfacemapped = true;
    surfaceview = surfacemapping.view();
  }
  sendtohost(FM_SURFACECREATED, packsurfacepair(surface->GetWidth(), surface->GetHeight()));
}

std::intptr_t ttransparentprimaryform::EraseBackground() {
  if (tervomode) return tprimaryform::EraseBackground();
  // A desktop host shows its own surface beneath us: leave the background as it is.
  if (capturing_ ? harluneduringcapture_ : harlunesurfaceexists()) return 0;
  desktop_.erase();
  return 1;
}

void ttransparentprimaryform::TranslucencyChanged() {
  tprimaryform::TranslucencyChanged();
  if (tervomode) return;
  desktop_.forget();
  if (Visible()) capturebackground();
}

std::intptr_t ttransparentprimaryform::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (msg) {
    case FM_SURFACEACTIVATE:
      windowsystem().setforegroundwindow(Handle());
      return 0;
    // Only the Tervo host sends these: without one there is no tab to show.
    case FM_SURFACETOGGLELABEL:
      if (!tervomode) return 0;
      foregroundpending_ = true;
      labeltabvisible = !labeltabvisible;
      resurface_.request();
      return 0;
    case FM_SURFACESHOWLABEL:
      if (!tervomode) return 0;
      labeltabvisible = true;
      resurface_.request();
      return 0;
    default:
      break;
  }
  std::intptr_t result = tprimaryform::WndProc(msg, wparam, lparam);
  if (msg == WM_MOVE) {
    // A translucent window's see-through parts move along with it on their own.
    if (tervomode)
      sendtohost(FM_SURFACEMOVED, packsurfacepair(Left(), Top()));
    else if (Visible() && !Translucent())
      recapturebackground();
  }
  return result;
}
