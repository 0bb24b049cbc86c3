// tervohost with the real client side of the surface protocol: a see-through
// primary form in Tervo mode in this process, the host in another. What the
// host shows at the window's place is the form's surface, pixel for pixel;
// resizes re-create the block once, moves send the new place, and the host's
// keys reach the form.
#include "familytest.h"
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "gauge/gaugepanel.h"
#include "util/texthelpers.h"
#include "platform/ui/application.h"
#include "support/fixturetree.h"
#include "support/run.h"
#include "surface/bitmapex.h"
#include "surface/transparentprimaryform.h"

namespace {

class ttervostrip : public ttransparentprimaryform {
 public:
  ttervostrip(int left, int top, hwnd host) : ttransparentprimaryform(nullptr) {
    setname("tervostrip");
    sharedname = "FamilyStrip";
    OnCreate = [this, host](tobject*) {
      tervomode = true;
      for (int i = 0; i < componentcount(); ++i)
        if (auto* p = dynamic_cast<tgaugepanel*>(component(i))) p->SurfaceMode = true;
      SetTervoSurfaceWnd(std::int64_t(host));
    };
    SetBounds(left, top, 300, 60);
    const char* titles[] = {"CPU", "Free"};
    for (int i = 0; i < 2; ++i) {
      auto* p = new tgaugepanel(this);
      p->setname("tervopanel" + std::to_string(i));
      p->setParent(this);
      p->SetBounds(4 + i * 150, 4, 70, 30);
      p->setTitle(titles[i]);
      p->setValue(i ? "203,972KB" : "37%");
      p->setMax(100);
      p->setPosition(40 + 30 * i);
    }
    AfterConstruction();
  }
  ~ttervostrip() override { BeforeDestruction(); }
};

class TervoClient : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<tfixturetree>("tervoclient");
    setprogrampath((tree->dir() / "quellix").string());
    host = std::make_unique<ttoolprocess>(
        "tervohost", std::vector<std::string>{"--client", "0=FamilyStrip", "--geometry", "640x480+0+0", "--print"});
    hostwindow = publishedwindow("TervoSurfaceHWnd");
    ASSERT_NE(hostwindow, 0u) << host->errortext(0.2);
  }
  void TearDown() override {
    strip.reset();
    if (host && host->running()) {
      host->signal(SIGTERM);
      host->wait();
    }
    setprogrampath("");
  }
  // The form's loop, with the copy into the block its owner makes every refresh.
  void turn() {
    application()->ProcessMessages();
    if (strip) strip->copysurface();
    flushx();
  }
  // The host's printed lines until one equals want (true) or none comes for a while.
  bool hostsays(const std::string& want, std::vector<std::string>* seen = nullptr) {
    for (int i = 0; i < 300; ++i) {
      turn();
      while (auto l = host->readline(0.01)) {
        if (seen) seen->push_back(*l);
        if (*l == want) return true;
      }
    }
    return false;
  }
  // The host window's pixels at the form's place equal the form's surface,
  // apart from the outline, where the form's own window lies over the host.
  int mismatches() {
    std::vector<trect> outline = strip->OutlineRects();
    trect r;
    if (!windowsystem().getwindowrect(strip->Handle(), r)) return -1;
    // The server may not have taken the form's new size yet: compare once it has.
    if (r.width() != strip->surface->GetWidth() || r.height() != strip->surface->GetHeight()) return -1;
    XImage* img = XGetImage(xdisplay(), Window(hostwindow), r.left, r.top, unsigned(r.width()), unsigned(r.height()),
                            AllPlanes, ZPixmap);
    if (!img) return -1;
    const std::uint8_t* bits = strip->surface->Bits();
    std::size_t stride = std::size_t(surfacestride(r.width()));
    int bad = 0;
    for (int y = 0; y < r.height(); ++y) {
      const std::uint8_t* row = bits + std::size_t(r.height() - 1 - y) * stride;
      for (int x = 0; x < r.width(); ++x) {
        if (std::any_of(outline.begin(), outline.end(), [&](const trect& o) { return o.contains(x, y); })) continue;
        auto want = (unsigned long)row[3 * x + 2] << 16 | (unsigned long)row[3 * x + 1] << 8 | row[3 * x];
        if ((XGetPixel(img, x, y) & 0xFFFFFF) != want) ++bad;
      }
    }
    XDestroyImage(img);
    return bad;
  }
  bool showsthesurface() {
    for (int i = 0; i < 300; ++i) {
      turn();
      if (mismatches() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::unique_ptr<tfixturetree> tree;
  std::unique_ptr<ttoolprocess> host;
  hwnd hostwindow = 0;
  std::unique_ptr<ttervostrip> strip;
};

TEST_F(TervoClient, TheHostShowsTheFormsSurfaceAtItsPlace) {
  strip = std::make_unique<ttervostrip>(200, 150, hostwindow);
  strip->Show();
  EXPECT_TRUE(hostsays("created 0 300x60"));
  ASSERT_TRUE(strip->surfacemapped);
  auto block = tsharedmemory::open("FamilyStripSurface");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), std::size_t(surfacestride(300)) * 60);
  // The picture holds the panels: far more than the few colours of an empty frame.
  std::set<std::uint32_t> colours;
  const std::uint8_t* bits = strip->surface->Bits();
  for (std::size_t i = 0; i + 2 < std::size_t(strip->surfacesize); i += 3)
    colours.insert(std::uint32_t(bits[i]) | std::uint32_t(bits[i + 1]) << 8 | std::uint32_t(bits[i + 2]) << 16);
  EXPECT_GT(colours.size(), 8u);
  EXPECT_TRUE(showsthesurface()) << mismatches() << " pixels differ";
  if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
    run("import -window root '" + std::string(folder) + "/tervohost-client.png'");
}

TEST_F(TervoClient, EachResizeRecreatesTheBlockOnceAndAMoveSendsThePlace) {
  strip = std::make_unique<ttervostrip>(100, 100, hostwindow);
  strip->Show();
  ASSERT_TRUE(hostsays("created 0 300x60"));
  std::vector<std::string> seen;
  strip->SetBounds(strip->Left(), strip->Top(), 220, 50);
  ASSERT_TRUE(hostsays("created 0 220x50", &seen));
  // Moves may come between; of the block, one release and then one creation.
  std::erase_if(seen, [](const std::string& l) { return l.rfind("moved ", 0) == 0; });
  EXPECT_EQ(seen, (std::vector<std::string>{"released 0", "created 0 220x50"}));
  EXPECT_TRUE(showsthesurface()) << mismatches() << " pixels differ";
  seen.clear();
  strip->SetBounds(310, 205, 220, 50);
  EXPECT_TRUE(hostsays("moved 0 310,205", &seen)) << "lines: " << ::testing::PrintToString(seen);
  EXPECT_TRUE(showsthesurface()) << mismatches() << " pixels differ";
}

TEST_F(TervoClient, TheHostsLabelKeysReachTheForm) {
  auto key = [&](KeySym ks) {
    sendkey(xdisplay(), Window(hostwindow), ks);
    flushx();
  };
  strip = std::make_unique<ttervostrip>(100, 100, hostwindow);
  strip->Show();
  ASSERT_TRUE(hostsays("created 0 300x60"));
  bool before = strip->labeltabvisible;
  key(XK_l);
  // The toggle runs the resize step: the block is made again.
  EXPECT_TRUE(hostsays("created 0 300x60"));
  EXPECT_EQ(strip->labeltabvisible, !before);
  key(XK_s);
  EXPECT_TRUE(hostsays("created 0 300x60"));
  EXPECT_TRUE(strip->labeltabvisible);
}

TEST_F(TervoClient, TheFormGoingAwayReleasesItsSurface) {
  strip = std::make_unique<ttervostrip>(100, 100, hostwindow);
  strip->Show();
  ASSERT_TRUE(hostsays("created 0 300x60"));
  strip.reset();
  EXPECT_TRUE(hostsays("released 0"));
  EXPECT_TRUE(host->running());
}

}  // namespace
