/*
 * Shows a gauge panel with fixed sample figures over a drawn backdrop. A change of bounds
 * stretches the panel over the whole control and redraws the backdrop to match; Paint lays down
 * the backdrop first and the panel on top. The panel's host interface hands out the same bitmap
 * through panelbackground.
 */
#include "dialogs/gaugesample.h"

#include "gauge/gaugepanel.h"
#include "platform/graphics/bitmap.h"

namespace {
// A panel that keeps no settings: a sample must not leave a profile behind.
class tsamplepanel : public tgaugepanel {
 public:
  explicit tsamplepanel(tcomponent* owner) : tgaugepanel(owner) {}

 protected:
  void Loaded() override { tgraphiccontrol::Loaded(); }
};
}  // namespace

tgaugesample::tgaugesample(tcomponent* owner) : tcustomcontrol(owner), backdrop_(std::make_unique<tbitmap>()) {
  setTabStop(false);
  panel_ = new tsamplepanel(this);
  panel_->setname("samplepanel");
  panel_->setTitle("CPU");
  panel_->setValue("42%");
  panel_->setMax(100);
  panel_->setPosition(42);
  panel_->setParent(this);
}

// Defined here because the header only declares tbitmap, and unique_ptr needs the full type to
// delete it.
tgaugesample::~tgaugesample() = default;

void tgaugesample::setTransparent(bool t) {
  panel_->setTransparentBackground(t);
  panel_->setTransparentForeground(t);
  panel_->setTransparentBackgroundHalftone(false);
  Repaint();
}

void tgaugesample::BoundsChanged(const trect& old) {
  tcustomcontrol::BoundsChanged(old);
  panel_->SetBounds(0, 0, Width(), Height());
  drawbackdrop();
}

// A bit of desktop: a sky-to-sea gradient crossed by light diagonal stripes.
void tgaugesample::drawbackdrop() {
  int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  backdrop_->setSize(w, h);
  tcanvas& c = backdrop_->Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Bands are 6 pixels wide along x + y: sums 0 to 5 are light, 6 to 11 plain. The top left
      // pixel is thus 80, 150, 230 instead of 40, 110, 200.
      bool stripe = ((x + y) / 6) % 2 == 0;
      int r = 40 + 60 * y / h, g = 110 + 80 * x / w, b = 200 - 40 * y / h;
      if (stripe) r += 40, g += 40, b += 30;
      c.setPixels(x, y, rgb(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b > 255 ? 255 : b)));
    }
}

tbitmap* tgaugesample::panelbackground() { return backdrop_.get(); }

void tgaugesample::Paint() {
  tcanvas* c = Canvas();
  if (!c) return;
  c->Draw(0, 0, *backdrop_);
  panel_->Paint();
}
