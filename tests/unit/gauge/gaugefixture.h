// Gauge panels on a headless form, counting their paints and rebuilds.
#pragma once
#include <string>

#include "gauge/gaugepanel.h"
#include "platform/graphics/bitmap.h"
#include "support/formfixture.h"

// Counts the composing paints and image rebuilds of a panel.
class tcountingpanel : public tgaugepanel {
 public:
  using tgaugepanel::tgaugepanel;
  void Paint() override {
    ++calls;
    if (!UpdateLock() && Visible() && !loading()) ++paints;
    tgaugepanel::Paint();
  }
  void RebuildImages() override {
    ++rebuilds;
    tgaugepanel::RebuildImages();
  }
  using tgaugepanel::CachedOrigin;
  int paints = 0, rebuilds = 0;
  int calls = 0;  // also those that draw nothing
};

inline tcolor pixelat(const tpixelview& v, int x, int y) {
  const std::uint8_t* p = v.row(y) + x * (v.bitcount / 8);
  return rgb(p[2], p[1], p[0]);
}

class gaugefixture : public formfixture {
 protected:
  gaugefixture() : formfixture("gauge", 300) {}

  template <typename T = tcountingpanel>
  T* newpanel(const std::string& name, int left = 10, int top = 20) {
    return formfixture::newpanel<T>(name, left, top);
  }
  template <typename T = tcountingpanel>
  T* loadedpanel(const std::string& name, int left = 10, int top = 20) {
    return formfixture::loadedpanel<T>(name, left, top);
  }

  // The panel's picture as it stands on the form.
  tcolor onform(const tgaugepanel& p, int x, int y) {
    return pixelat(form->ClientView(), p.Left() + x, p.Top() + y);
  }
};
