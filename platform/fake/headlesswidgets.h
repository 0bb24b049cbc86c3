// Widgets without a screen: each peer keeps what its wrapper last showed and
// how often it was told, so tests can see that the wrappers reach their peers.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/ui/widgethost.h"
#include "platform/types.h"

class twidget;

class theadlesspeer : public twidgetpeer {
 public:
  explicit theadlesspeer(twidget* w);
  ~theadlesspeer() override;
  void sync(unsigned changes) override;
  void focus() override { ++focuses; }

  // What the screen would show.
  trect bounds;
  bool visible = false, enabled = false;
  std::string text, fontfamily;
  int fontsize = 0;
  int syncs = 0, focuses = 0;

  static theadlesspeer* of(const twidget* w);

 private:
  twidget* widget_;
};

class theadlesswidgethost : public twidgethost {
 public:
  std::unique_ptr<twidgetpeer> createpeer(twidget* widget) override {
    return std::make_unique<theadlesspeer>(widget);
  }
};
