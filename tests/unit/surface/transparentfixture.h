// Headless see-through windows over a fake desktop picture, with a fake
// window system that records what goes to the surface host and a host
// receiver that looks at the shared block while it handles each message.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gauge/gaugepanel.h"
#include "platform/fake/fakedesktop.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/fakewallpaper.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/graphics/bitmap.h"
#include "util/texthelpers.h"
#include "platform/os/sharedmemory.h"
#include "support/fixturetree.h"
#include "surface/surfaceblock.h"

inline tcolor pixelof(const tpixelview& v, int x, int y) {
  const std::uint8_t* p = v.row(y) + x * (v.bitcount / 8);
  return rgb(p[2], p[1], p[0]);
}

// A surface host: what each message found in the block "QuellixSurface".
struct thost : tmessagereceiver {
  struct tseen {
    unsigned msg;
    std::intptr_t lparam;
    std::size_t blocksize;  // 0: no block of that name
  };
  std::vector<tseen> seen;
  std::intptr_t receivemessage(unsigned msg, std::uintptr_t, std::intptr_t lparam) override {
    auto block = tsharedmemory::open("QuellixSurface");
    seen.push_back({msg, lparam, block ? block->size() : 0});
    return 0;
  }
  std::vector<unsigned> messages() const {
    std::vector<unsigned> m;
    for (auto& s : seen) m.push_back(s.msg);
    return m;
  }
};

class transparentfixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    tree = std::make_unique<tfixturetree>("transparent");
    setprogrampath((tree->dir() / "quellix").string());
    host = ws.createwindow("Tervo Surface");
    ws.registerreceiver(host, &hostside);
  }
  void TearDown() override {
    ws.unregisterreceiver(host);
    setprogrampath("");
    tree.reset();
  }
  // Three panels on a window, the middle one hidden.
  template <typename F>
  void addpanels(F& f) {
    for (int i = 0; i < 3; ++i) {
      auto* p = new tgaugepanel(&f);
      p->setname("panel" + std::to_string(i));
      p->setParent(&f);
      p->SetBounds(2 + i * 30, 2, 28, 18);
      if (i == 1) p->setVisible(false);
      panels.push_back(p);
    }
  }

  tmanualloop loop;
  tfakewindowsystem ws;
  tfakedesktop desk;
  tfakescreen screen;
  tfakewallpaper wallpaperdouble;
  std::unique_ptr<tfixturetree> tree;
  thost hostside;
  hwnd host = 0;
  std::vector<tgaugepanel*> panels;
};
