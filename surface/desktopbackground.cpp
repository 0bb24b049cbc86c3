/*
 * Paints the desktop beneath a see-through form and keeps a snapshot of the form's bare background
 * for the gauge panels. erase fills the canvas from a cached wallpaper picture or, on a
 * translucent form, with see-through pixels. capture hides the controls, repaints and takes the
 * snapshot, then lets shape cut the uncovered client area out of a translucent window.
 */
#include "surface/desktopbackground.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gauge/gaugepanel.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/wallpaper.h"

tdesktopbackground::tdesktopbackground(tform& form) : form_(form), background_(std::make_unique<tbitmap>()) {}

tdesktopbackground::~tdesktopbackground() = default;

void tdesktopbackground::erase() {
  tcanvas* canvas = form_.Canvas();
  if (!canvas) return;
  tpixelview view = form_.ClientView();
  if (!view.valid()) return;
  if (form_.Translucent()) {
    picture_.clear();  // no desktop picture is read while the compositor shows the desktop
    picturerect_ = {};
    for (int y = 0; y < view.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(view.row(y));
      std::fill(row, row + view.width, seethroughpixel);
    }
    return;
  }
  trect client = form_.ClientArea();
  // Window position plus client offset: a form at 100 whose client area starts 8 pixels in gives
  // 108.
  trect place{form_.Left() + client.left, form_.Top() + client.top, 0, 0};
  place.right = place.left + view.width;
  place.bottom = place.top + view.height;
  // The cached picture holds for one rectangle, so moving or resizing the form reads it again, as
  // does forget, which empties it.
  if (place != picturerect_ || picture_.empty()) {
    picture_ = std::vector<std::uint32_t>(std::size_t(view.width) * std::size_t(view.height), 0);  // frees a larger one
    tpixelview out;
    out.bits = reinterpret_cast<std::uint8_t*>(picture_.data());
    out.width = view.width;
    out.height = view.height;
    out.stride = view.width * 4;
    wallpaper().paint(place.left, place.top, out);
    picturerect_ = place;
  }
  // Copied row by row, since the picture's rows are packed while the canvas may store its rows
  // with another stride or order.
  for (int y = 0; y < view.height; ++y)
    std::memcpy(view.row(y), picture_.data() + std::size_t(y) * std::size_t(view.width), std::size_t(view.width) * 4);
}

void tdesktopbackground::forget() {
  picture_.clear();
  picturerect_ = {};
}

void tdesktopbackground::snapshot() {
  if (!form_.Visible()) return;
  tcanvas* canvas = form_.Canvas();
  if (!canvas) return;
  int w = form_.ClientWidth(), h = form_.ClientHeight();
  background_->setSize(w, h);
  background_->Canvas().BitBlt(0, 0, w, h, *canvas, 0, 0, SRCCOPY);
}

namespace {
// Ties the hold to a scope, so presenting resumes after an exception too.
struct tpresenthold {
  tform& form;
  explicit tpresenthold(tform& f) : form(f) { form.holdpresenting(); }
  ~tpresenthold() { form.releasepresenting(); }
};
}  // namespace

void tdesktopbackground::capture() {
  {
    tpresenthold hold(form_);
    std::vector<std::pair<tcontrol*, bool>> controls;
    auto restore = [this, &controls] {
      for (auto& [control, visible] : controls) control->setVisible(visible);
      capturing_ = false;
    };
    // Makes shape return at once until restore runs, so the temporary hiding cannot reach the
    // window's shape.
    capturing_ = true;
    try {
      for (int i = 0; i < form_.componentcount(); ++i) {
        if (auto* control = dynamic_cast<tcontrol*>(form_.component(i))) {
          // Recorded before hiding, so a control that was already hidden stays hidden after
          // restore.
          controls.emplace_back(control, control->Visible());
          control->setVisible(false);
        }
      }
      // Must come between hiding and copying, since snapshot takes whatever the canvas holds.
      form_.Repaint();
      snapshot();
    } catch (...) {
      restore();
      throw;
    }
    restore();
  }
  // After the picture is on screen: a form that turned plain keeps its holes until its gaps
  // show the wallpaper.
  shape();
}

void tdesktopbackground::shape() {
  if (capturing_) return;
  std::vector<trect> rects;
  if (form_.Translucent()) {
    const int w = form_.Width(), h = form_.Height();
    const trect client = form_.ClientArea();
    // The window frame stays in the shape as four strips around the client area; a borderless form
    // gives empty ones, which are dropped.
    for (const trect& r : {trect{0, 0, w, client.top}, trect{0, client.bottom, w, h},
                           trect{0, client.top, client.left, client.bottom},
                           trect{client.right, client.top, w, client.bottom}})
      if (!r.empty()) rects.push_back(r);
    for (int i = 0; i < form_.ControlCount(); ++i) {
      const tcontrol* c = form_.Controls(i);
      if (!c->Visible()) continue;
      // Control positions are relative to the client area; they are shifted to window coordinates
      // and clipped to it.
      trect r = intersectrect({client.left + c->Left(), client.top + c->Top(), client.left + c->Left() + c->Width(),
                               client.top + c->Top() + c->Height()},
                              client);
      if (!r.empty()) rects.push_back(r);
    }
  }
  // A plain form yields an empty list, which is passed on once to clear an earlier shape.
  if (rects == shape_) return;
  shape_ = rects;
  form_.setShape(rects);
}

bool tdesktopbackground::firstsnapshot() {
  // A hidden window is painted too (into its buffer): the snapshot waits for the first paint on screen.
  if (!form_.Visible()) return false;
  // Taken before the loop, because the panels rebuild themselves from it.
  snapshot();
  for (int i = 0; i < form_.componentcount(); ++i)
    if (auto* panel = dynamic_cast<tgaugepanel*>(form_.component(i))) panel->RebuildAndPaint();
  return true;
}
