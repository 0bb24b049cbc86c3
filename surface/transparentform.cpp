#include "surface/transparentform.h"

#include "platform/ui/messages.h"

ttransparentform::ttransparentform(tcomponent* owner) : tadvancedform(owner), desktop_(*this) {
  // A borderless window that draws its own sizing frame.
  setPopup(true);
  setBorderStyle(bsSizeable);
  // Where a compositor runs it shows what lies beneath, live.
  setSeeThrough(true);
}

ttransparentform::~ttransparentform() { BeforeDestruction(); }

void ttransparentform::capturebackground() { desktop_.capture(); }

void ttransparentform::recapturebackground() {
  desktop_.forget();
  capturebackground();
}

void ttransparentform::SettingsChanged() {
  tadvancedform::SettingsChanged();
  recapturebackground();
}

void ttransparentform::Paint() {
  if (backgrounddirty && desktop_.firstsnapshot()) backgrounddirty = false;
  desktop_.shape();
  tadvancedform::Paint();
}

void ttransparentform::VisibleChanged() {
  // Whatever changed while hidden (a move, a new size, a desktop window's new
  // picture that nobody announces), the first paint on screen reads the desktop
  // again and takes a new snapshot.
  if (Visible()) {
    backgrounddirty = true;
    desktop_.forget();
  }
  tadvancedform::VisibleChanged();
}

void ttransparentform::Resize() {
  tadvancedform::Resize();
  if (Visible() && !loading()) capturebackground();
}

std::intptr_t ttransparentform::EraseBackground() {
  desktop_.erase();
  return 1;
}

void ttransparentform::TranslucencyChanged() {
  tadvancedform::TranslucencyChanged();
  desktop_.forget();
  if (Visible()) capturebackground();
}

std::intptr_t ttransparentform::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  std::intptr_t result = tadvancedform::WndProc(msg, wparam, lparam);
  // A translucent window's see-through parts move along with it on their own.
  if (msg == WM_MOVE && Visible() && !Translucent()) recapturebackground();
  return result;
}
